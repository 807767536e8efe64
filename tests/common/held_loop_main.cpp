// A program whose window's thread hangs in a stat of a path the slow-sync preload holds (VELMO_HELD_PATH
// while VELMO_HELD_WHILE exists), and which quits on a termination signal as the program does. Arguments: the
// held path, then optionally a file and a number of milliseconds: a write asked for before the hang, landing
// that long after the start, which the end must wait for. It prints "held" as its loop starts to wait, and
// "released" should the stat ever answer. A test sends SIGTERM and sees it end.
#include "support/background_work.h"
#include "support/durable_files.h"
#include "support/process_end.h"
#include "support/termination_signals.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <thread>

int main(int argc, char** argv)
{
    velmo::keepTerminationSignals();
    QCoreApplication application(argc, argv);
    velmo::quitOnTerminationSignals();
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2 && args.size() != 4)
        return 2;
    if (args.size() == 4) {
        auto write = std::make_shared<velmo::BackgroundJob>(velmo::AtProcessEnd::waitedFor);
        std::thread([write, file = args[2], ms = args[3].toInt()] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            velmo::DurableFiles::writeAtomically(file, "written whole");
            write->finish();
        }).detach();
    }
    const QByteArray held = args[1].toLocal8Bit();
    QTimer::singleShot(0, &application, [held] {
        std::puts("held");
        std::fflush(stdout);
        struct stat status {
        };
        ::stat(held.constData(), &status);
        std::puts("released");
        std::fflush(stdout);
    });
    velmo::endProcess(QCoreApplication::exec());
}
