// The family log export the operator asked for, with a real zip over a sizeable Logs folder, run by the real
// tool runner in another process: a quit during zip ends once the archive is in place, leaving no zip running
// and no temporary behind; a kill during zip ends zip with it, and the next start's sweep removes what is
// left and forgets the archive.
#include "common/peer_signal.h"
#include "common/settings_writer.h"
#include "common/wait_until.h"
#include "family/log_export.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace velmo::log_export_at_quit_test
{
namespace
{

// Whether a process whose arguments name something in `folder` still runs (zip is given the archive's path).
bool toolRunsInto(const QString& folder)
{
    const QByteArray named = QFile::encodeName(folder) + '/';
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile arguments("/proc/" + pid + "/cmdline");
        if (!pid.front().isDigit() || !arguments.open(QIODevice::ReadOnly))
            continue;
        QByteArray line = arguments.readAll();
        line.replace('\0', ' ');
        if (line.contains(named) && !line.contains("velmo_settings_writer"))
            return true;
    }
    return false;
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

TEST(LogExportAtQuit, AQuitWaitsForTheArchiveAndAKillLeavesNothingTheNextStartKeeps)
{
    QTemporaryDir home;
    const QString root = home.filePath("Orlune");
    ASSERT_TRUE(QDir().mkpath(root + "/Logs"));
    // Incompressible, so zip takes a while over it.
    for (int i = 0; i < 12; ++i) {
        QFile log(root + "/Logs/run-" + QString::number(i) + ".jsonl");
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        QByteArray bytes(4 << 20, Qt::Uninitialized);
        QRandomGenerator(i + 1).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        log.write(bytes);
    }
    const struct {
        const char* name;
        int signal;
    } cases[] = {{"quit", SIGTERM}, {"kill", SIGKILL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString chosen = home.filePath(c.name);
        ASSERT_TRUE(QDir().mkpath(chosen));
        const QString ini = home.filePath(QString(c.name) + ".ini");
        const QString archive = chosen + "/Orlune-Logs.zip";
        QProcess writer;
        test::startSettingsWriter(writer, ini, {"export-logs-and-run", root, archive});
        ASSERT_TRUE(writer.waitForStarted());
        // zip is under way: its own temporary is in the chosen folder.
        ASSERT_TRUE(test::waitUntil([&] {
            return namesIn(chosen).filter(QRegularExpression("^zi")).size() == 1 ||
                   writer.state() == QProcess::NotRunning;
        }));
        ASSERT_EQ(writer.state(), QProcess::Running);
        ASSERT_EQ(LogExport::pendingArchives(UserDefaults(ini)).size(), 1);
        ASSERT_TRUE(test::signalPeer(writer, c.signal));
        ASSERT_TRUE(writer.waitForFinished(int(test::waitLimit.count() * 1000)));
        ASSERT_TRUE(test::waitUntil([&] { return !toolRunsInto(chosen); }));
        if (c.signal == SIGTERM) {
            EXPECT_EQ(writer.exitCode(), 0);
            EXPECT_EQ(namesIn(chosen), QStringList{"Orlune-Logs.zip"});
            EXPECT_TRUE(test::fileContents(archive).startsWith("PK"));
            EXPECT_TRUE(LogExport::pendingArchives(UserDefaults(ini)).isEmpty());
        } else {
            // zip ended with the program and took its temporary along; the archive was never made.
            EXPECT_TRUE(namesIn(chosen).isEmpty()) << namesIn(chosen).join(' ').toStdString();
            UserDefaults next(ini);
            LogExport::removeLeftoverArchives(next);
            EXPECT_TRUE(LogExport::pendingArchives(next).isEmpty());
            EXPECT_TRUE(namesIn(chosen).isEmpty());
        }
    }
}

} // namespace
} // namespace velmo::log_export_at_quit_test
