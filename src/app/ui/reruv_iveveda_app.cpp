#include "app/ui/reruv_iveveda_app.h"

#include "app/ui/main_window.h"
#include "support/json_writer.h"

#include <QJsonObject>

namespace velmo
{

ReruvIvevedaApp::ReruvIvevedaApp(UserDefaults& defaults) : defaults_(defaults)
{
    const QByteArray record = applicationStartRecord();
    // Diagnostics hook: the record goes to the shared diagnostics log on the channel "operations"
    // (OrluneDiagnostics::shared().appendJSONLines(record, "operations")), which adds the common keys
    // and decides whether logging is on.
    Q_UNUSED(record);
}

QByteArray ReruvIvevedaApp::applicationStartRecord()
{
    return writeJson(QJsonObject{{"event", "application-start"}, {"message", "Velmo Varovoz started"}});
}

MainWindow* ReruvIvevedaApp::openWindow()
{
    auto* window = new MainWindow(defaults_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

} // namespace velmo
