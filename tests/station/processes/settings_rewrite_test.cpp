// Another program rewriting the settings file for seconds (emptied in place, written back after a pause),
// and files that cannot be taken as they are: no write of this program or of one started meanwhile replaces
// them, and the CAT read lock is never read as gone while the file holds it.
#include "cat/cat_read_safety_store.h"
#include "common/qt_printers.h"
#include "common/settings_writer.h"
#include "common/wait_until.h"
#include "station/frequency_preset_store.h"
#include "support/settings_file_reading.h"
#include "support/user_defaults.h"
#include "support/window_settings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <variant>

namespace velmo::settings_rewrite_test
{
namespace
{

const QString ownCall = WindowSettings::digitalOwnCallKey;
const QString ownGrid = WindowSettings::digitalOwnGridKey;

QMap<QString, QString> stored(const QString& path)
{
    return readSettingsFile(path).values;
}

void storeAnOperatorsSettings(UserDefaults& defaults)
{
    ASSERT_EQ(defaults.setString(ownCall, "K1ABC"), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<QList<FrequencyPreset>>(
        FrequencyPresetStore(defaults).add("G90", "JA", "7.074")));
    ASSERT_EQ(CATReadSafetyStore(defaults).recordUnexpectedTransmit("G90", "/dev/ttyUSB0"), std::nullopt);
}

// A write asked during the pause, by this process (which read the file whole, and has watched it read empty
// long enough to believe it) and by one started during the pause: each is refused, or waits and goes on top
// of the file written back; never one over the empty file. A write after the rewrite is kept with it.
TEST(SettingsRewrite, NoWriteDuringAPausedRewriteReplacesTheFile)
{
    for (const char* pause : {"3000", "10000"}) {
        SCOPED_TRACE(pause);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.ini");
        UserDefaults defaults(path);
        ASSERT_NO_FATAL_FAILURE(storeAnOperatorsSettings(defaults));
        const QMap<QString, QString> before = stored(path);

        QProcess rewriter;
        QList<QByteArray> heard;
        test::startSettingsWriter(rewriter, path, {"rewrite-in-place", pause});
        ASSERT_TRUE(test::waitForWriterLine(rewriter, "paused", heard));
        QProcess startedMeanwhile;
        test::startSettingsWriter(startedMeanwhile, path, {"set", ownGrid, "FN42"});
        // The window keeps what it believed while the file reads empty.
        ASSERT_TRUE(test::waitUntil([&] { return !defaults.readingSettled(); }));
        EXPECT_EQ(defaults.string(ownCall), "K1ABC");
        const UserDefaultsStatus typed = defaults.setString(ownCall, "K2NEW");
        const bool stillPaused = rewriter.state() != QProcess::NotRunning;
        const int started = test::finishSettingsWriter(startedMeanwhile);
        ASSERT_EQ(test::finishSettingsWriter(rewriter), 0);

        if (QByteArray(pause) == "10000" && stillPaused) {
            EXPECT_EQ(typed, UserDefaultsError::rewriteUnderWay);
            EXPECT_EQ(started, 1);
        }
        // The other program's file, with what was reported saved on top of it.
        QMap<QString, QString> expected = before;
        if (!typed)
            expected.insert(ownCall, "K2NEW");
        if (started == 0)
            expected.insert(ownGrid, "FN42");
        const QMap<QString, QString> after = stored(path);
        EXPECT_EQ(after, expected);

        ASSERT_EQ(defaults.setString(ownGrid, "JO65"), std::nullopt);
        expected.insert(ownGrid, "JO65");
        EXPECT_EQ(stored(path), expected);
    }
}

// A bound field typed while the file reads empty keeps its value pending (reads show it, no outcome yet),
// and it goes on top of the other program's file once that is written back.
TEST(SettingsRewrite, ABoundFieldWaitsForTheRewriteAndIsWrittenOnTop)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.ini");
    UserDefaults defaults(path);
    ASSERT_NO_FATAL_FAILURE(storeAnOperatorsSettings(defaults));
    const QMap<QString, QString> before = stored(path);
    QSignalSpy ended(&defaults, &UserDefaults::pendingWriteEnded);

    QProcess rewriter;
    QList<QByteArray> heard;
    test::startSettingsWriter(rewriter, path, {"rewrite-in-place", "told"});
    ASSERT_TRUE(test::waitForWriterLine(rewriter, "paused", heard));
    ASSERT_TRUE(test::waitUntil([&] { return !defaults.readingSettled(); }));
    defaults.setStringSoon(ownGrid, "FN42");
    // Past the first try (after the pause, then the wait for the file) the value is still this process's.
    QElapsedTimer timer;
    timer.start();
    const int pastFirstTry =
        PendingSettingsWriter::pauseMilliseconds + UserDefaults::lockWaitMilliseconds + 500;
    test::waitUntil([&] { return timer.elapsed() >= pastFirstTry; });
    EXPECT_TRUE(ended.isEmpty());
    EXPECT_EQ(test::fileContents(path), QByteArray());
    EXPECT_EQ(defaults.string(ownGrid), "FN42");
    rewriter.write("write\n");
    ASSERT_EQ(test::finishSettingsWriter(rewriter), 0);

    ASSERT_TRUE(test::waitUntil([&] { return ended.count() == 1; }));
    EXPECT_EQ(ended[0][1].value<UserDefaultsStatus>(), std::nullopt);
    QMap<QString, QString> expected = before;
    expected.insert(ownGrid, "FN42");
    EXPECT_EQ(stored(path), expected);
}

// A process started during the rewrite asks for the CAT read lock as a window does and as a probe does:
// never unlocked while the file holds the lock.
TEST(SettingsRewrite, TheLockIsNeverReadAsGoneByAProcessStartedDuringARewrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.ini");
    {
        UserDefaults defaults(path);
        ASSERT_NO_FATAL_FAILURE(storeAnOperatorsSettings(defaults));
    }
    QProcess rewriter;
    QList<QByteArray> heard;
    test::startSettingsWriter(rewriter, path, {"rewrite-in-place", "told"});
    ASSERT_TRUE(test::waitForWriterLine(rewriter, "paused", heard));
    QProcess asker;
    test::startSettingsWriter(asker, path, {"cat-lock"});
    ASSERT_EQ(test::finishSettingsWriter(asker), 0);
    const QList<QByteArray> answers = asker.readAllStandardOutput().trimmed().split('\n');
    EXPECT_EQ(answers, (QList<QByteArray>{"locked", "stored unknown"}));
    rewriter.write("write\n");
    ASSERT_EQ(test::finishSettingsWriter(rewriter), 0);

    test::startSettingsWriter(asker, path, {"cat-lock"});
    ASSERT_EQ(test::finishSettingsWriter(asker), 0);
    EXPECT_EQ(asker.readAllStandardOutput().trimmed().split('\n'),
              (QList<QByteArray>{"locked", "stored locked"}));
}

// An editor's save renames the file aside for a moment: a probe started then waits for the new file and
// finds the lock in it, rather than taking the missing file for a fresh start.
TEST(SettingsRewrite, AProbeStartedDuringAnEditorsSaveWaitsForTheNewFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.ini");
    {
        UserDefaults defaults(path);
        ASSERT_NO_FATAL_FAILURE(storeAnOperatorsSettings(defaults));
    }
    QProcess editor;
    QList<QByteArray> heard;
    test::startSettingsWriter(editor, path, {"editor-save", "told"});
    ASSERT_TRUE(test::waitForWriterLine(editor, "paused", heard));
    QProcess asker;
    test::startSettingsWriter(asker, path, {"cat-lock"});
    // The window's answer first (from the missing file); the probe's is asked after it, so the new file
    // comes while the probe waits.
    QList<QByteArray> answers;
    ASSERT_TRUE(test::waitUntil([&] {
        asker.waitForReadyRead(10);
        while (asker.canReadLine())
            answers << asker.readLine().trimmed();
        return !answers.isEmpty() || asker.state() == QProcess::NotRunning;
    }));
    editor.write("write\n");
    ASSERT_EQ(test::finishSettingsWriter(editor), 0);
    ASSERT_EQ(test::finishSettingsWriter(asker), 0);
    answers += asker.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[1], "stored locked");
}

// An empty file that no rewrite explains any more (it has stood empty past the bound, judged by its change
// time) is taken as it is: written by a process whose first reading it is, refused before that.
TEST(SettingsRewrite, AnEmptyFileLeftPastTheBoundIsWritten)
{
    setAbandonedRewriteBoundForTesting(std::chrono::milliseconds(5000));
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.ini");
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    UserDefaults defaults(path);
    EXPECT_EQ(defaults.setString(ownCall, "K1ABC"), UserDefaultsError::rewriteUnderWay);
    EXPECT_EQ(test::fileContents(path), QByteArray());
    EXPECT_TRUE(test::waitUntil([&] { return !defaults.setString(ownCall, "K1ABC"); }));
    setAbandonedRewriteBoundForTesting(std::chrono::milliseconds(0));
    EXPECT_EQ(stored(path), (QMap<QString, QString>{{ownCall, "K1ABC"}}));
}

// A settings path that is a FIFO or a link to a device: refused as unreadable, never opened so that it
// blocks or is read without end, and left as it is.
TEST(SettingsRewrite, ASettingsPathThatIsNoRegularFileIsRefused)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zeroLink = dir.filePath("zero.ini");
    ASSERT_TRUE(QFile::link("/dev/zero", zeroLink));
    for (const QString& path : {fifo, zeroLink}) {
        SCOPED_TRACE(path.toStdString());
        // Another process: its start reads the file, then it writes.
        EXPECT_EQ(test::runSettingsWriter(path, {"set", ownCall, "K1ABC"}), 1);
        UserDefaults defaults(path);
        EXPECT_FALSE(defaults.contains(ownCall));
        EXPECT_EQ(defaults.setString(ownCall, "K1ABC"), UserDefaultsError::unreadableFile);
        EXPECT_EQ(CATReadSafetyStore(defaults).lockAsStoredNow(), CATReadSafetyStore::StoredLock::unknown);
    }
    struct stat status {
    };
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(QFileInfo(zeroLink).symLinkTarget(), "/dev/zero");
}

} // namespace
} // namespace velmo::settings_rewrite_test
