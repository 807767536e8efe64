// Process entry: registers the application's identity, then runs the application object.
#include "app/ui/application_startup.h"
#include "app/ui/reruv_iveveda_app.h"
#include "family/orlune_identity.h"
#include "support/bundle_info.h"
#include "support/process_end.h"
#include "support/termination_signals.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

namespace
{

int run(int argc, char** argv)
{
    QApplication application(argc, argv);
    // A logout or `kill` ends the program as Quit does, so nothing typed is lost; before the event loop runs
    // it ends the process at once, whatever the window's thread waits on.
    velmo::quitOnTerminationSignals(&velmo::ReruvIvevedaApp::quit);
    // Every quit, by keys, menu, close or signal, ends within a second whatever the window's thread is doing.
    velmo::watchProcessEnd();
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
    // The last main window's close ends the program as Quit does: every computation stops at once, and the
    // Settings window and the panels still open close with it.
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &velmo::ReruvIvevedaApp::quit);
    int status = 0;
    {
        velmo::ReruvIvevedaApp app;
        app.openWindow();
        // Once the loop runs, the window shown: the tidying of the program's folders, which nothing waits on.
        QTimer::singleShot(0, &application, [] { velmo::sweepStaleFiles(); });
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
    // Before anything slow: a termination signal while the program starts ends it at once (status 0),
    // whatever the start waits on; from the event loop's first turn on, as a quit.
    velmo::keepTerminationSignals(velmo::SignalBeforeLoop::endsProcess);
    velmo::endProcess(run(argc, argv));
}
