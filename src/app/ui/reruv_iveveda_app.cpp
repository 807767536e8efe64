#include "app/ui/reruv_iveveda_app.h"

#include "app/settings_bridge.h"
#include "app/ui/main_window.h"
#include "family/orlune_diagnostics.h"
#include "family/ui/orlune_settings_view.h"
#include "support/process_end.h"
#include "support/ui/dialog_file_panels.h"
#include "support/ui/held_input.h"
#include "support/ui/keys_held_before_show.h"

#include <QAction>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmo
{

ReruvIvevedaApp::ReruvIvevedaApp(UserDefaults& defaults) : defaults_(defaults)
{
    // The log adds the common keys and stays off unless the application registered its bundle.
    OrluneDiagnostics::shared().appendJSONLines(applicationStartRecord(), QStringLiteral("operations"));
    // A file panel is a window of the program too: Quit's keys quit there, the Close keys close it.
    DialogFilePanels::takeWindowKeys(MainWindow::quitKeys(), MainWindow::closeKeys(), &ReruvIvevedaApp::quit);
    // A quit is served during a paste too, and ends it.
    HeldInput::letQuitKeysThrough(MainWindow::quitKeys());
}

QByteArray ReruvIvevedaApp::applicationStartRecord()
{
    const QJsonObject record{{"event", "application-start"}, {"message", "Velmo Varovoz started"}};
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

MainWindow* ReruvIvevedaApp::openWindow()
{
    auto* window = new MainWindow(defaults_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &MainWindow::newWindowRequested, window, [this] { openWindow(); });
    QObject::connect(window, &MainWindow::settingsRequested, window,
                     [this, window] { showSettings(window); });
    QObject::connect(window, &MainWindow::quitRequested, window, &ReruvIvevedaApp::quit);
    window->show();
    return window;
}

void ReruvIvevedaApp::quit()
{
    // Every computation stops now (a scan's sections included), not once its window is gone.
    beginProcessEnd();
    // A panel asking closes first, answered with nothing as a cancelled one is, and the questions waiting on
    // it with it; a write already pressed goes on, and the process end waits for it.
    DialogFilePanels::closePanelsOver(nullptr);
    // The last window's close ends the event loop; a window that stays open (none refuses today) must not
    // keep the program running.
    QApplication::closeAllWindows();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) {
            QCoreApplication::quit();
            return;
        }
    }
}

QWidget* ReruvIvevedaApp::showSettings(QWidget* opener)
{
    if (opener != nullptr)
        *settingsOpener_ = opener->window();
    if (!settings_) {
        UserDefaults* defaults = &defaults_;
        OrluneSettingsServices services;
        services.defaults = defaults;
        auto* view =
            new OrluneSettingsView([defaults] { return SettingsBridge::readSettings(*defaults); },
                                   [defaults](const OrluneSettingValues& values) {
                                       const UserDefaultsStatus status =
                                           SettingsBridge::applySettings(values, *defaults);
                                       return status ? std::optional(message(*status)) : std::nullopt;
                                   },
                                   services);
        view->setAttribute(Qt::WA_DeleteOnClose);
        // A secondary window keeps nothing running: the last main window's close ends the program with it
        // open, as Quit does, an export pressed here still finished first.
        view->setAttribute(Qt::WA_QuitOnClose, false);
        view->setWindowTitle(QStringLiteral("Settings"));
        // Quit ends the program from here too: the window has no menu bar of its own to carry it.
        auto* quitAction = new QAction(QStringLiteral("Quit"), view);
        quitAction->setShortcuts(MainWindow::quitKeys());
        QObject::connect(quitAction, &QAction::triggered, view, &ReruvIvevedaApp::quit);
        view->addAction(quitAction);
        // A secondary window closes by the platform's keys, as its close button does; the program goes on.
        auto* closeAction = new QAction(QStringLiteral("Close"), view);
        closeAction->setShortcuts(MainWindow::closeKeys());
        QObject::connect(closeAction, &QAction::triggered, view, &QWidget::close);
        view->addAction(closeAction);
        // An Escape held down as it opens (a key whose release was lost repeats for good) does not close it.
        ignoreKeysHeldBeforeShow(view);
        // Closed, it hands the keyboard back to the window it was opened from, whose focus is where the
        // operator left it: with no window manager (or one that picks another window) nothing else would.
        QObject::connect(view, &QObject::destroyed, [opener = settingsOpener_] {
            if (QWidget* window = *opener; window != nullptr && window->isVisible()) {
                window->raise();
                window->activateWindow();
            }
        });
        settings_ = view;
    }
    settings_->show();
    settings_->raise();
    settings_->activateWindow();
    return settings_;
}

} // namespace velmo
