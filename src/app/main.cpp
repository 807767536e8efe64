// Process entry: registers the application's identity, then runs the application object.
#include "app/ui/application_startup.h"
#include "app/ui/reruv_iveveda_app.h"
#include "family/orlune_identity.h"
#include "support/bundle_info.h"
#include "support/process_end.h"
#include "support/termination_signals.h"
#include "support/ui/quiet_out_of_sight.h"
#include "support/ui/told_once_per_turn.h"

#include <QApplication>
#include <QIcon>

namespace
{

int run(int argc, char** argv)
{
    QApplication application(argc, argv);
    velmo::tellOncePerTurn(&application);
    velmo::keepQuietOutOfSight(&application);
    QApplication::setApplicationName("Velmo Varovoz");
    QApplication::setApplicationDisplayName("Velmo Varovoz");
    QApplication::setApplicationVersion(VELMO_VERSION);
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == "hicolor")
        QIcon::setThemeName("Adwaita");

    // Registered before anything reads the user defaults or the data folder: only the application uses
    // the operator's real files.
    velmo::BundleInfo bundle;
    bundle.identifier = QString::fromLatin1(velmo::OrluneFamily::velmoBundleID);
    bundle.displayName = "Velmo Varovoz";
    bundle.name = "Velmo Varovoz";
    bundle.version = VELMO_VERSION;
    bundle.build = VELMO_BUILD_NUMBER;
    velmo::BundleInfo::registerMain(bundle);

    velmo::prepareApplication();
    // A logout or `kill` ends the program as Quit does, so nothing typed is lost.
    velmo::quitOnTerminationSignals(&velmo::ReruvIvevedaApp::quit);
    int status = 0;
    {
        velmo::ReruvIvevedaApp app;
        app.openWindow();
        status = application.exec();
    }
    velmo::finishApplication();
    return status;
}

} // namespace

// The application object goes first (it hands the clipboard to the desktop's clipboard keeper), then the
// process ends.
int main(int argc, char** argv)
{
    // Before anything slow: a termination signal while the program starts is a quit, taken once the event
    // loop runs.
    velmo::keepTerminationSignals();
    velmo::endProcess(run(argc, argv));
}
