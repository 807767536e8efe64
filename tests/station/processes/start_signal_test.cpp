// The real program told to end while it starts: it ends as Quit does, with status 0, writing nothing.
#include "common/peer_signal.h"
#include "common/settings_writer.h"
#include "common/wait_until.h"
#include "support/user_defaults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>

namespace velmo::start_signal_test
{
namespace
{

// Whether the process has its own handler of SIGTERM, by the caught-signal mask the kernel shows.
bool catchesTermination(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

TEST(ProcessEnd, ATerminationSignalWhileTheProgramStartsEndsItAsAQuit)
{
    QTemporaryDir home;
    const QString config = home.filePath("config");
    const QString path = config + "/Velmo Varovoz/user-defaults.ini";
    {
        // Settings the program has nothing of its own to change in: already migrated.
        UserDefaults defaults(path);
        ASSERT_EQ(defaults.setString("velmoConnectionSettings.migratedLegacy", "true"), std::nullopt);
        ASSERT_EQ(defaults.setString("digitalOwnCall", "K1ABC"), std::nullopt);
    }
    // Long unchanged, so the program believes the file at once.
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(::time(nullptr) - 3600), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    const QByteArray before = test::fileContents(path);
    struct stat status {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    const auto modified = status.st_mtim;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", config);
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // The delays are only when the signal is sent, counted from the program catching it (main's first step;
    // before that the signal ends any process, and a slow start, a sanitizer's, may take longer than a
    // delay): zero, before the application object; then from before the window exists to after the loop runs.
    for (const int delay : {0, 200, 400, 600, 800, 1000}) {
        SCOPED_TRACE(delay);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(VELMO_APP_BINARY, {});
        ASSERT_TRUE(program.waitForStarted());
        ASSERT_TRUE(test::waitUntil([&] { return catchesTermination(program.processId()); }));
        QElapsedTimer timer;
        timer.start();
        test::waitUntil([&] { return timer.elapsed() >= delay || program.state() == QProcess::NotRunning; });
        ASSERT_EQ(program.state(), QProcess::Running);
        ASSERT_TRUE(test::signalPeer(program, SIGTERM));
        ASSERT_TRUE(test::waitUntil([&] { return program.state() == QProcess::NotRunning; }));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(test::fileContents(path), before);
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        EXPECT_EQ(status.st_mtim.tv_sec, modified.tv_sec);
        EXPECT_EQ(status.st_mtim.tv_nsec, modified.tv_nsec);
    }
}

} // namespace
} // namespace velmo::start_signal_test
