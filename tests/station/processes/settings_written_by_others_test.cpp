// Another program writing the settings file a line at a time, an empty file, and a file near the readers'
// limit: an idle program writes nothing, a write waits for the file to go quiet or is refused, a probe never
// reads "unlocked" from a file still being written, and a lock shown meanwhile goes once the file settles
// without one.
#include "cat/cat_read_safety_store.h"
#include "cat/radio_connection_settings_store.h"
#include "common/qt_printers.h"
#include "common/settings_writer.h"
#include "common/wait_until.h"
#include "station/frequency_preset_store.h"
#include "support/settings_file_reading.h"
#include "support/user_defaults.h"
#include "support/window_settings.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <variant>

namespace velmo::settings_written_by_others_test
{
namespace
{

const QString ownCall = WindowSettings::digitalOwnCallKey;
const QString ownGrid = WindowSettings::digitalOwnGridKey;

quint64 inodeOf(const QString& path)
{
    const auto identity = settingsFileIdentity(path);
    return identity ? identity->inode : 0;
}

void setModified(const QString& path, qint64 millisecondsAgo)
{
    const qint64 at = QDateTime::currentMSecsSinceEpoch() - millisecondsAgo;
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(at / 1000), long(at % 1000) * 1'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// An operator's settings as this program writes them: call, grid, presets, the CAT lock and its incident,
// the migration's marker. The lock's keys sort near the end, so a file written a line at a time holds them
// last.
QByteArray operatorsFile(const QString& scratch, const QString& call, bool locked)
{
    {
        UserDefaults defaults(scratch);
        EXPECT_EQ(defaults.setString(ownCall, call), std::nullopt);
        EXPECT_EQ(defaults.setString(ownGrid, "FN42"), std::nullopt);
        for (const char* name : {"JA", "EU", "NA"}) {
            EXPECT_TRUE(std::holds_alternative<QList<FrequencyPreset>>(
                FrequencyPresetStore(defaults).add("G90", name, "7.074")));
        }
        if (locked) {
            EXPECT_EQ(CATReadSafetyStore(defaults).recordUnexpectedTransmit("G90", "/dev/ttyUSB0"),
                      std::nullopt);
        }
        RadioConnectionSettingsStore(defaults).migrateLegacyOnce();
    }
    return test::fileContents(scratch);
}

// How another program writes the file: milliseconds per line, and a pause after one whole line.
struct LineWriting {
    const char* name;
    int apart;
    int pauseAfterLine;
    int pause;
};

QStringList writerArguments(const QString& source, const LineWriting& how)
{
    QStringList arguments{"write-lines", source, QString::number(how.apart)};
    if (how.pause > 0)
        arguments << QString::number(how.pauseAfterLine) << QString::number(how.pause);
    return arguments;
}

const LineWriting lineWritings[] = {
    {"0.1 s per line", 100, 0, 0},
    {"0.5 s per line", 500, 0, 0},
    {"0.1 s per line, 5 s after the third", 100, 3, 5000},
};

// This process (with a window's listeners: every change it hears of loads the stores again) and another
// process of the program started during the write stay idle while another program rewrites the file a line
// at a time: afterwards the file is that program's, byte for byte, in the same inode, and nothing was
// written.
TEST(SettingsWrittenByOthers, AnIdleProgramWritesNothingWhileAnotherProgramWritesALineAtATime)
{
    for (const LineWriting& how : lineWritings) {
        SCOPED_TRACE(how.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.ini");
        const QString source = dir.filePath("backup.ini");
        const QByteArray theirs = operatorsFile(source, "K9ZZZ", true);
        ASSERT_FALSE(operatorsFile(path, "K1ABC", true).isEmpty());

        UserDefaults defaults(path);
        RadioConnectionSettingsStore::migrateLegacyAtStart(defaults);
        const auto look = [&defaults] {
            (void)RadioConnectionSettingsStore(defaults).load("G90");
            (void)CATReadSafetyStore(defaults).isLocked();
            (void)FrequencyPresetStore(defaults).load("G90");
        };
        QObject::connect(&defaults, &UserDefaults::changed, look);
        QObject::connect(&defaults, &UserDefaults::readingSettledChanged, look);
        const quint64 inode = inodeOf(path);

        QProcess writer;
        QList<QByteArray> heard;
        test::startSettingsWriter(writer, path, writerArguments(source, how));
        ASSERT_TRUE(test::waitForWriterLine(writer, "started", heard));
        QProcess idle;
        QList<QByteArray> idleHeard;
        test::startSettingsWriter(idle, path, {"idle-run", "3000"});
        ASSERT_TRUE(test::waitForWriterLine(idle, "started", idleHeard));
        // This process looks while the lines come, as a window redrawing would.
        while (writer.state() != QProcess::NotRunning) {
            look();
            writer.waitForFinished(20);
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(test::finishSettingsWriter(writer), 0);
        ASSERT_EQ(test::finishSettingsWriter(idle), 0);
        // Past the quiet interval, with the watch running.
        QElapsedTimer timer;
        timer.start();
        test::waitUntil([&] { return timer.elapsed() > settingsQuietInterval.count() + 500; });
        EXPECT_TRUE(test::waitUntil([&] { return defaults.string(ownCall) == "K9ZZZ"; }));

        EXPECT_EQ(test::fileContents(path), theirs);
        EXPECT_EQ(inodeOf(path), inode);
    }
}

// A write asked by this process and a probe's check in a process started while the lines come: the write is
// refused or waits and goes on top of the finished file, and the probe never reads "unlocked" from a file
// whose last lines hold the lock.
TEST(SettingsWrittenByOthers, AWriteAndAProbeDuringALineAtATimeWriteNeverTakeThePartialFile)
{
    for (const LineWriting& how : {lineWritings[0], lineWritings[1]}) {
        SCOPED_TRACE(how.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.ini");
        const QString source = dir.filePath("backup.ini");
        const QByteArray theirs = operatorsFile(source, "K9ZZZ", true);
        ASSERT_FALSE(operatorsFile(path, "K1ABC", false).isEmpty());
        UserDefaults defaults(path);

        QProcess writer;
        QList<QByteArray> heard;
        test::startSettingsWriter(writer, path, writerArguments(source, how));
        ASSERT_TRUE(test::waitForWriterLine(writer, "started", heard));
        QProcess asker;
        test::startSettingsWriter(asker, path, {"cat-lock"});
        // Some lines in, the lock's still to come.
        ASSERT_TRUE(test::waitUntil([&] { return test::fileContents(path).count('\n') >= 3; }));
        const UserDefaultsStatus written = defaults.setString("typed", "during");
        ASSERT_EQ(test::finishSettingsWriter(writer), 0);
        ASSERT_EQ(test::finishSettingsWriter(asker), 0);

        const QList<QByteArray> answers = asker.readAllStandardOutput().trimmed().split('\n');
        ASSERT_EQ(answers.size(), 2);
        EXPECT_EQ(answers[0], "locked");
        EXPECT_NE(answers[1], "stored unlocked");
        if (written) {
            EXPECT_EQ(written, UserDefaultsError::rewriteUnderWay);
            EXPECT_EQ(test::fileContents(path), theirs);
        } else {
            QMap<QString, QString> expected = readSettingsFile(source).values;
            expected.insert("typed", "during");
            EXPECT_EQ(readSettingsFile(path).values, expected);
        }
    }
}

// An empty file is believed, and written over, once it has stood empty past the bound by its own
// modification time: at once in a new process when it was emptied long ago, not when it was emptied just
// now (with the lock shown meanwhile).
TEST(SettingsWrittenByOthers, AnEmptyFileIsWrittenByItsAgeNotByWhoSawIt)
{
    struct EmptyCase {
        const char* name;
        qint64 emptiedAgo;
        bool written;
    };
    const qint64 bound = std::chrono::milliseconds(abandonedRewriteBound).count();
    const EmptyCase cases[] = {{"emptied long ago", bound + 60'000, true}, {"emptied just now", 0, false}};
    for (const EmptyCase& row : cases) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.ini");
        ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
        ASSERT_NO_FATAL_FAILURE(setModified(path, row.emptiedAgo));

        QProcess asker;
        test::startSettingsWriter(asker, path, {"cat-lock"});
        ASSERT_EQ(test::finishSettingsWriter(asker), 0);
        EXPECT_EQ(asker.readAllStandardOutput().trimmed().split('\n').value(0),
                  row.written ? "unlocked" : "locked");
        EXPECT_EQ(test::runSettingsWriter(path, {"set", ownCall, "K1ABC"}), row.written ? 0 : 1);
        UserDefaults defaults(path);
        EXPECT_EQ(defaults.setString(ownGrid, "FN42"),
                  row.written ? UserDefaultsStatus() : UserDefaultsError::rewriteUnderWay);
        if (row.written) {
            EXPECT_EQ(readSettingsFile(path).values,
                      (QMap<QString, QString>{{ownCall, "K1ABC"}, {ownGrid, "FN42"}}));
        } else {
            EXPECT_EQ(test::fileContents(path), QByteArray());
        }
    }
}

// A write that would take the file past what every reader accepts is refused, in this process and another,
// and the file stays as it was.
TEST(SettingsWrittenByOthers, AWritePastTheReadersLimitIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.ini");
    UserDefaults defaults(path);
    ASSERT_EQ(defaults.setString("large", QString(settingsFileByteLimit - 200, 'x')), std::nullopt);
    const QByteArray before = test::fileContents(path);
    ASSERT_LE(before.size(), settingsFileByteLimit);

    EXPECT_EQ(defaults.setString(ownCall, QString(300, 'K')), UserDefaultsError::tooLarge);
    EXPECT_EQ(test::runSettingsWriter(path, {"set", ownGrid, QString(300, 'F')}), 1);
    EXPECT_EQ(test::fileContents(path), before);
    // What fits is still written, and a file at the limit reads back whole.
    EXPECT_EQ(defaults.setString(ownCall, "K1ABC"), std::nullopt);
    EXPECT_LE(test::fileContents(path).size(), settingsFileByteLimit);
    UserDefaults reader(path);
    EXPECT_EQ(reader.string("large"), QString(settingsFileByteLimit - 200, 'x'));
    EXPECT_EQ(reader.string(ownCall), "K1ABC");
}

// Another program starts rewriting the file while a write of this program waits on a slow disk's flush of
// its new file: the new file is given up rather than renamed over the other program's, and the write is
// refused.
TEST(SettingsWrittenByOthers, AFileRewrittenDuringAWritesFlushIsNotReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.ini");
    operatorsFile(path, "K1OLD", true);
    setModified(path, 60'000);
    QProcess writer;
    test::startSettingsWriter(writer, path, {"preset-adds", "G90", "SLOW", "1"}, 3000);
    // The writer's new file stands beside the settings file while its flush waits.
    ASSERT_TRUE(test::waitUntil([&] {
        return !QDir(dir.path()).entryList({".velmo-tmp-*"}, QDir::Files | QDir::Hidden).isEmpty() ||
               writer.state() == QProcess::NotRunning;
    }));
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray others = "[General]\ndigitalOwnCall=K2NEW\n";
    other.write(others);
    other.close();
    QList<QByteArray> heard;
    EXPECT_TRUE(test::waitForWriterLine(writer, "refused SLOW-0", heard)) << heard.join(' ').toStdString();
    EXPECT_EQ(test::finishSettingsWriter(writer), 0);
    EXPECT_EQ(test::fileContents(path), others);
    EXPECT_TRUE(QDir(dir.path()).entryList({".velmo-tmp-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// A process started over a file emptied just now shows the lock while the file is not believed; another
// program then writes it back whole: without the lock, the lock is gone once the file has gone quiet (and
// listeners are told); with it, it stays.
TEST(SettingsWrittenByOthers, ALockShownForAnUnsettledReadingGoesOnceTheFileSettlesWithoutOne)
{
    for (const bool lockedInTheirs : {false, true}) {
        SCOPED_TRACE(lockedInTheirs);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.ini");
        const QString source = dir.filePath("backup.ini");
        operatorsFile(source, "K9ZZZ", lockedInTheirs);
        ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));

        UserDefaults defaults(path);
        const CATReadSafetyStore safety(defaults);
        QSignalSpy settled(&defaults, &UserDefaults::readingSettledChanged);
        EXPECT_TRUE(safety.isLocked());
        // Past the old settle bound the empty file is still not believed, and the lock still shown.
        QElapsedTimer timer;
        timer.start();
        test::waitUntil([&] { return timer.elapsed() > SettingsFileBelief::settleBound.count() + 500; });
        EXPECT_TRUE(safety.isLocked());
        EXPECT_FALSE(defaults.readingSettled());

        ASSERT_EQ(test::runSettingsWriter(path, {"write-lines", source, "0"}), 0);
        ASSERT_TRUE(test::waitUntil([&] { return !settled.isEmpty(); }));
        EXPECT_EQ(settled.last().at(0).toBool(), true);
        EXPECT_EQ(defaults.string(ownCall), "K9ZZZ");
        EXPECT_EQ(safety.isLocked(), lockedInTheirs);
    }
}

// A window whose settings file hangs on every open and stat (a network folder gone quiet, its lock file
// beside it too): its thread goes on answering from memory while the watch waits on the file, and another
// process's change reaches it once the file answers again.
TEST(SettingsWrittenByOthers, AWindowKeepsAnsweringWhileItsFileHangsAndTheChangeArrivesAfter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.ini");
    const QString gate = dir.filePath("hanging");
    ASSERT_EQ(test::runSettingsWriter(path, {"set", ownGrid, "FN42"}), 0);
    QProcess window;
    test::startSettingsWriterHeld(window, path, {"answer", ownGrid}, gate);
    QList<QByteArray> heard;
    ASSERT_TRUE(test::waitForWriterLine(window, "started", heard));

    ASSERT_TRUE(QFile(gate).open(QIODevice::WriteOnly));
    ASSERT_EQ(test::runSettingsWriter(path, {"set", ownGrid, "EM10"}), 0);
    QByteArray held;
    ASSERT_TRUE(test::waitUntil([&] {
        held += window.readAllStandardError();
        return held.contains("held " + QFile::encodeName(path));
    }));
    window.write("1\n");
    EXPECT_TRUE(test::waitForWriterLine(window, "pong 1 FN42", heard)) << heard.join(' ').toStdString();

    ASSERT_TRUE(QFile::remove(gate));
    EXPECT_TRUE(test::waitForWriterLine(window, "changed " + ownGrid.toUtf8() + " EM10", heard))
        << heard.join(' ').toStdString();
    window.write("2\n");
    EXPECT_TRUE(test::waitForWriterLine(window, "pong 2 EM10", heard)) << heard.join(' ').toStdString();
    window.closeWriteChannel();
    EXPECT_EQ(test::finishSettingsWriter(window), 0);
}

} // namespace
} // namespace velmo::settings_written_by_others_test
