// A termination signal ends the process whatever its window's thread waits on: a stat hung on a disk holds
// the event loop (the slow-sync preload holds the path while a gate file exists), and the end runs all the
// same, after the write asked for before it.
#include "common/peer_signal.h"
#include "common/settings_writer.h"
#include "common/wait_until.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace velmo
{
namespace
{

// Far more than an end takes on a loaded machine; the held stat never answers while the test runs.
constexpr int promptEndMs = 10'000;

TEST(TerminationSignalEnd, ASignalEndsTheProcessWhileTheLoopHangsAfterTheWriteUnderWay)
{
    const struct {
        const char* name;
        int writeLandsAfterMs; // 0: no write under way
    } cases[] = {
        {"nothing under way", 0},
        {"a write landing after the signal", 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString gate = dir.filePath("hung");
        QFile(gate).open(QIODevice::WriteOnly);
        const QString held = dir.filePath("disk");
        const QString written = dir.filePath("export.txt");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LD_PRELOAD", VELMO_SLOW_SYNC);
        environment.insert("VELMO_HELD_PATH", held);
        environment.insert("VELMO_HELD_WHILE", gate);
        const QString asan = environment.value("ASAN_OPTIONS");
        environment.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
        QProcess program;
        program.setProcessEnvironment(environment);
        QStringList arguments{held};
        if (c.writeLandsAfterMs > 0)
            arguments << written << QString::number(c.writeLandsAfterMs);
        program.start(VELMO_HELD_LOOP, arguments);
        QByteArray told;
        QByteArray preload;
        // The loop is in the stat, held: the preload says so as it starts to wait.
        ASSERT_TRUE(test::waitUntil([&] {
            told += program.readAllStandardOutput();
            preload += program.readAllStandardError();
            return told.contains("held") && preload.contains("held " + QFile::encodeName(held));
        }));
        ASSERT_TRUE(test::signalPeer(program, SIGTERM));
        ASSERT_TRUE(program.waitForFinished(promptEndMs));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_FALSE((told + program.readAllStandardOutput()).contains("released"));
        if (c.writeLandsAfterMs > 0) {
            EXPECT_EQ(test::fileContents(written), QByteArray("written whole"));
        }
        QFile::remove(gate);
    }
}

} // namespace
} // namespace velmo
