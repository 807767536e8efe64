// Test entry for binaries that need a QApplication (widgets, event loop).
#include "support/background_work.h"
#include "support/process_end.h"
#include "support/ui/qt_hooks.h"

#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

namespace
{

int run(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The program's hooks into the toolkit, as its start-up installs them, but for the accessibility updates,
    // which a test takes where it stands in for the bus (the platform a test runs on tells nothing).
    velmo::QtHooks::install(velmo::QtHooks::Updates::test);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // Work a test left behind (cancelled as its owner went away) winds down before the process ends, so
    // the leak check at exit does not race with it.
    if (!velmo::BackgroundWork::waitForAll(std::chrono::minutes(2)))
        std::fprintf(stderr, "%d background job(s) still running at exit\n",
                     velmo::BackgroundWork::unfinishedCount());
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    velmo::endProcess(run(argc, argv));
}
