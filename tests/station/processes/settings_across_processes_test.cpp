// The settings file shared by several processes through the real stores, with another process (the
// settings writer) holding the lock, rewriting the file, or writing on a slow or full disk.
#include "cat/cat_read_safety_store.h"
#include "cat/radio_connection_settings_store.h"
#include "common/peer_signal.h"
#include "common/qt_printers.h"
#include "common/settings_writer.h"
#include "common/wait_until.h"
#include "station/frequency_preset_store.h"
#include "support/full_file_system.h"
#include "support/user_defaults.h"
#include "support/window_settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <variant>

namespace velmo
{
namespace
{

const QString ownCall = WindowSettings::digitalOwnCallKey;
const QString ownGrid = WindowSettings::digitalOwnGridKey;

QStringList presetNames(UserDefaults& defaults)
{
    QStringList names;
    for (const FrequencyPreset& preset : FrequencyPresetStore(defaults).load("G90"))
        names << preset.name;
    return names;
}

bool added(const std::variant<QList<FrequencyPreset>, FrequencyPresetError>& result)
{
    return std::holds_alternative<QList<FrequencyPreset>>(result);
}

// What another process reads from the file now.
UserDefaults& freshReader(std::unique_ptr<UserDefaults>& holder, const QString& path)
{
    holder = std::make_unique<UserDefaults>(path);
    return *holder;
}

// Lets the file watch of this process see whatever happened, for a while.
// What another program's rewrite must leave as it was: an own call and grid, a preset, the CAT lock with its
// incident, and the connection store's one-time marker (stored with the operator's first connection write).
void storeAnOperatorsSettings(UserDefaults& defaults)
{
    ASSERT_EQ(defaults.setString(ownCall, "K1ABC"), std::nullopt);
    ASSERT_EQ(defaults.setString(ownGrid, "FN42"), std::nullopt);
    ASSERT_TRUE(added(FrequencyPresetStore(defaults).add("G90", "JA", "7.074")));
    ASSERT_EQ(CATReadSafetyStore(defaults).recordUnexpectedTransmit("G90", "/dev/ttyUSB0"), std::nullopt);
    const RadioConnectionSettings before = RadioConnectionSettings::defaults("G106");
    RadioConnectionSettings edited = before;
    edited.portPath = "/dev/ttyUSB0";
    ASSERT_EQ(RadioConnectionSettingsStore(defaults).saveChanges(before, edited, "G106").status,
              std::nullopt);
    ASSERT_TRUE(defaults.boolean(RadioConnectionSettingsStore::migratedKey).value_or(false));
}

void letTheWatchRun(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    test::waitUntil([&] { return timer.elapsed() >= milliseconds; });
}

// No write without the lock: while it cannot be had within the bound, a save is refused, writes nothing,
// and says why; what the holder writes afterwards is kept. The lock file, into which the holder writes its
// record, is opened only as a regular file and never through a link: the file a link names is never written.
enum class LockFile { heldByAnother, folder, linkToAFile, danglingLink, fifo };

struct LockCase {
    const char* name;
    LockFile lockFile;
    UserDefaultsError refusal;
};

TEST(SettingsAcrossProcesses, ASaveWithoutTheLockIsRefusedAndWritesNothing)
{
    const LockCase cases[] = {
        {"held by another process", LockFile::heldByAnother, UserDefaultsError::rewriteUnderWay},
        {"a folder in its place", LockFile::folder, UserDefaultsError::writeRecordUnusable},
        {"a link to another file", LockFile::linkToAFile, UserDefaultsError::writeRecordUnusable},
        {"a link to no file", LockFile::danglingLink, UserDefaultsError::writeRecordUnusable},
        {"a FIFO in its place", LockFile::fifo, UserDefaultsError::writeRecordUnusable},
    };
    for (const LockCase& row : cases) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.ini");
        const QString lockPath = path + ".write-lock";
        const QString linked = dir.filePath("other.txt");
        const QByteArray otherText = "the operator's own file\n";
        UserDefaults defaults(path);
        FrequencyPresetStore store(defaults);
        ASSERT_TRUE(added(store.add("G90", "JA", "7.074")));
        const QByteArray before = test::fileContents(path);

        QProcess holder;
        QList<QByteArray> heard;
        if (row.lockFile != LockFile::heldByAnother) {
            ASSERT_TRUE(QFile::remove(lockPath));
        }
        switch (row.lockFile) {
        case LockFile::heldByAnother:
            test::startSettingsWriter(holder, path, {"hold-lock", "preset-add", "G90", "CHILD", "7.1"});
            ASSERT_TRUE(test::waitForWriterLine(holder, "held", heard));
            break;
        case LockFile::folder:
            ASSERT_TRUE(QDir().mkdir(lockPath));
            break;
        case LockFile::linkToAFile: {
            QFile file(linked);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(otherText);
            file.close();
            ASSERT_TRUE(QFile::link(linked, lockPath));
            break;
        }
        case LockFile::danglingLink:
            ASSERT_TRUE(QFile::link(linked, lockPath));
            break;
        case LockFile::fifo:
            ASSERT_EQ(::mkfifo(QFile::encodeName(lockPath).constData(), 0600), 0);
            break;
        }
        const auto refused = store.add("G90", "PARENT", "7.2");
        ASSERT_TRUE(std::holds_alternative<FrequencyPresetError>(refused));
        EXPECT_EQ(std::get<FrequencyPresetError>(refused), presetNotSaved(row.refusal));
        EXPECT_EQ(defaults.setString(ownGrid, "FN42"), row.refusal);
        EXPECT_EQ(test::fileContents(path), before);
        EXPECT_EQ(presetNames(defaults), QStringList{"JA"});
        if (row.lockFile == LockFile::linkToAFile) {
            EXPECT_EQ(test::fileContents(linked), otherText);
        }
        if (row.lockFile == LockFile::danglingLink) {
            EXPECT_FALSE(QFileInfo::exists(linked));
        }
        // Another process's start and write go the same way.
        if (row.lockFile != LockFile::heldByAnother) {
            EXPECT_NE(test::runSettingsWriter(path, {"set", ownCall, "K1ABC"}), 0);
            EXPECT_EQ(test::fileContents(path), before);
            if (row.lockFile == LockFile::linkToAFile) {
                EXPECT_EQ(test::fileContents(linked), otherText);
            }
            continue;
        }
        holder.write("release\n");
        ASSERT_EQ(test::finishSettingsWriter(holder), 0);
        std::unique_ptr<UserDefaults> other;
        EXPECT_EQ(presetNames(freshReader(other, path)), (QStringList{"JA", "CHILD"}));
        EXPECT_TRUE(test::waitUntil([&] { return presetNames(defaults) == QStringList{"JA", "CHILD"}; }));
    }
}

// A lock file left behind by a process that ended is no lock: Qt's own is not used at all, and an
// flock ends with its holder.
TEST(SettingsAcrossProcesses, ALockFileLeftBehindCostsNoWait)
{
    for (const char* suffix : {".lock", ".write-lock"}) {
        SCOPED_TRACE(suffix);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.ini");
        QFile(path + suffix).open(QIODevice::WriteOnly);
        UserDefaults defaults(path);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(defaults.setString(ownGrid, "FN42"), std::nullopt);
        EXPECT_EQ(defaults.setString(ownCall, "K1ABC"), std::nullopt);
        // Far above the bound, far below what waiting on a stale Qt lock took.
        EXPECT_LT(timer.elapsed(), 5 * UserDefaults::lockWaitMilliseconds);
        std::unique_ptr<UserDefaults> other;
        EXPECT_EQ(freshReader(other, path).string(ownGrid), "FN42");
    }
}

// A write that failed leaves nothing a later write could put back over what another process stored since.
TEST(SettingsAcrossProcesses, AfterAFullDiskNoOldValueIsWrittenBack)
{
    test::FullFileSystem disk;
    ASSERT_TRUE(disk.valid());
    const QString path = disk.path("defaults.ini");
    UserDefaults defaults(path);
    FrequencyPresetStore store(defaults);
    QSignalSpy ended(&defaults, &UserDefaults::pendingWriteEnded);
    ASSERT_EQ(defaults.setString(ownCall, "AAA1"), std::nullopt);
    ASSERT_TRUE(added(store.add("G90", "JA", "7.074")));

    disk.fill();
    // Longer than the room a limited file size leaves.
    const QString unsaved = "BBB2" + QString(40, u'X');
    defaults.setStringSoon(ownCall, unsaved);
    EXPECT_EQ(defaults.string(ownCall), unsaved);
    ASSERT_TRUE(test::waitUntil([&] { return ended.count() == 1; }));
    // A file-size limit standing in for a full disk is no full disk.
    const UserDefaultsError cause =
        disk.noRoomLeft() ? UserDefaultsError::diskFull : UserDefaultsError::notWritable;
    EXPECT_EQ(ended[0][1].value<UserDefaultsStatus>(), cause);
    EXPECT_EQ(defaults.string(ownCall), "AAA1");
    const auto refused = store.add("G90", "JB", "7.075");
    ASSERT_TRUE(std::holds_alternative<FrequencyPresetError>(refused));
    EXPECT_EQ(std::get<FrequencyPresetError>(refused), presetNotSaved(cause));
    disk.release();

    ASSERT_EQ(test::runSettingsWriter(path, {"set", ownCall, "CCC3"}), 0);
    ASSERT_EQ(test::runSettingsWriter(path, {"preset-add", "G90", "OTHER", "7.076"}), 0);
    defaults.setStringSoon(ownGrid, "FN42");
    ASSERT_TRUE(test::waitUntil([&] { return ended.count() == 2; }));
    EXPECT_EQ(ended[1][1].value<UserDefaultsStatus>(), std::nullopt);
    ASSERT_TRUE(added(store.add("G90", "JC", "7.077")));

    std::unique_ptr<UserDefaults> other;
    UserDefaults& reader = freshReader(other, path);
    EXPECT_EQ(reader.string(ownCall), "CCC3");
    EXPECT_EQ(reader.string(ownGrid), "FN42");
    EXPECT_EQ(presetNames(reader), (QStringList{"JA", "OTHER", "JC"}));
}

// Another program rewriting the file while this process watches and reads it: nothing is announced
// removed, nothing is written on top, and the CAT lock stays.
TEST(SettingsAcrossProcesses, ARewriteByAnotherProgramIsWaitedFor)
{
    for (const char* how : {"rewrite-in-place", "editor-save"}) {
        SCOPED_TRACE(how);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.ini");
        UserDefaults defaults(path);
        ASSERT_NO_FATAL_FAILURE(storeAnOperatorsSettings(defaults));
        const QByteArray before = test::fileContents(path);
        QSignalSpy changed(&defaults, &UserDefaults::changed);

        QProcess rewriter;
        QList<QByteArray> heard;
        test::startSettingsWriter(rewriter, path, {how, "500"});
        ASSERT_TRUE(test::waitForWriterLine(rewriter, "paused", heard));
        // What a window does meanwhile: loads the connection settings, asks for the lock.
        EXPECT_EQ(RadioConnectionSettingsStore(defaults).load("G90"),
                  RadioConnectionSettings::defaults("G90"));
        EXPECT_TRUE(CATReadSafetyStore(defaults).isLocked());
        EXPECT_EQ(defaults.string(ownCall), "K1ABC");
        ASSERT_EQ(test::finishSettingsWriter(rewriter), 0);
        letTheWatchRun(500);

        EXPECT_TRUE(changed.isEmpty()) << changed.value(0).value(0).toString().toStdString();
        EXPECT_EQ(test::fileContents(path), before);
        std::unique_ptr<UserDefaults> other;
        EXPECT_TRUE(CATReadSafetyStore(freshReader(other, path)).isLocked());
    }
}

// A rewrite that outlasts the wait: a file emptied in place is not believed (the window keeps its values),
// one renamed aside is believed gone once it stays so; either way nothing is written on top of it (not the
// connection store's one-time migration), the CAT lock and its incident hold for the run, and the other
// program's content is the file.
TEST(SettingsAcrossProcesses, ARewritePastTheWaitGetsNothingWrittenOnTopAndTheLockHolds)
{
    const std::pair<const char*, bool> cases[] = {{"rewrite-in-place", true}, {"editor-save", false}};
    for (const auto& [how, valuesKept] : cases) {
        SCOPED_TRACE(how);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.ini");
        UserDefaults defaults(path);
        ASSERT_NO_FATAL_FAILURE(storeAnOperatorsSettings(defaults));
        CATReadSafetyStore safety(defaults);
        const std::optional<CATReadIncident> incident = safety.incident();
        ASSERT_TRUE(incident);
        const QByteArray before = test::fileContents(path);

        QProcess rewriter;
        QList<QByteArray> heard;
        test::startSettingsWriter(rewriter, path, {how, "told"});
        ASSERT_TRUE(test::waitForWriterLine(rewriter, "paused", heard));
        ASSERT_TRUE(test::waitUntil([&] { return !defaults.readingSettled(); }));
        letTheWatchRun(int(SettingsFileBelief::settleBound.count()) + 500);
        EXPECT_EQ(defaults.contains(ownCall), valuesKept);
        // What a window does on hearing of the change: loads the connection settings, asks for the lock.
        EXPECT_EQ(RadioConnectionSettingsStore(defaults).load("G90"),
                  RadioConnectionSettings::defaults("G90"));
        RadioConnectionSettingsStore(defaults).migrateLegacyOnce();
        EXPECT_TRUE(safety.isLocked());
        EXPECT_EQ(safety.incident(), incident);
        EXPECT_EQ(test::fileContents(path), QByteArray());
        rewriter.write("write\n");
        ASSERT_EQ(test::finishSettingsWriter(rewriter), 0);

        EXPECT_EQ(test::fileContents(path), before);
        EXPECT_TRUE(test::waitUntil([&] { return defaults.string(ownCall) == "K1ABC"; }));
        std::unique_ptr<UserDefaults> other;
        EXPECT_TRUE(CATReadSafetyStore(freshReader(other, path)).isLocked());
    }
}

// Two processes adding presets at once on a slow disk: every preset reported saved is in the file, every
// refused one is not.
TEST(SettingsAcrossProcesses, PresetsAddedAtOnceOnASlowDiskAreKeptWhenReportedSaved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.ini");
    QProcess first, second;
    test::startSettingsWriter(first, path, {"preset-adds", "G90", "A", "4"}, 300);
    test::startSettingsWriter(second, path, {"preset-adds", "G90", "B", "4"}, 300);
    ASSERT_EQ(test::finishSettingsWriter(first), 0);
    ASSERT_EQ(test::finishSettingsWriter(second), 0);
    const QList<QByteArray> lines = first.readAll().split('\n') + second.readAll().split('\n');

    UserDefaults defaults(path);
    const QStringList stored = presetNames(defaults);
    int saved = 0;
    for (const QByteArray& line : lines) {
        if (line.startsWith("saved ")) {
            ++saved;
            EXPECT_TRUE(stored.contains(QString::fromUtf8(line.mid(6)))) << line.toStdString();
        } else if (line.startsWith("refused ")) {
            EXPECT_FALSE(stored.contains(QString::fromUtf8(line.mid(8)))) << line.toStdString();
        }
    }
    EXPECT_EQ(stored.size(), saved);
    EXPECT_GT(saved, 0);
}

// A bound field's value is used at once and written by a worker: typing never waits for the lock, and a
// value still pending when the process ends is written by the process end.
TEST(SettingsAcrossProcesses, ABoundFieldWritesAfterTypingAndBeforeTheProcessEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.ini");
    UserDefaults defaults(path);
    ASSERT_EQ(defaults.setString(ownCall, "K1ABC"), std::nullopt);
    QSignalSpy changed(&defaults, &UserDefaults::changed);
    QSignalSpy ended(&defaults, &UserDefaults::pendingWriteEnded);

    QProcess holder;
    QList<QByteArray> heard;
    test::startSettingsWriter(holder, path, {"hold-lock"});
    ASSERT_TRUE(test::waitForWriterLine(holder, "held", heard));
    for (const char* typed : {"K", "K2", "K2X"})
        defaults.setStringSoon(ownCall, typed);
    EXPECT_EQ(defaults.string(ownCall), "K2X");
    EXPECT_EQ(changed.count(), 3);
    std::unique_ptr<UserDefaults> other;
    EXPECT_EQ(freshReader(other, path).string(ownCall), "K1ABC");
    holder.write("release\n");
    ASSERT_EQ(test::finishSettingsWriter(holder), 0);
    ASSERT_TRUE(test::waitUntil([&] { return ended.count() == 1; }));
    EXPECT_EQ(ended[0][1].value<UserDefaultsStatus>(), std::nullopt);
    EXPECT_EQ(freshReader(other, path).string(ownCall), "K2X");

    ASSERT_EQ(test::runSettingsWriter(path, {"set-soon-and-end", ownGrid, "JO65"}), 0);
    EXPECT_EQ(freshReader(other, path).string(ownGrid), "JO65");

    // Ended by a signal (a logout, a `kill`) before the worker's pause is over: the end still writes it.
    QProcess typing;
    test::startSettingsWriter(typing, path, {"set-soon-and-run", ownGrid, "FN42"});
    ASSERT_TRUE(test::waitForWriterLine(typing, "typed", heard));
    typing.terminate();
    ASSERT_EQ(test::finishSettingsWriter(typing), 0);
    EXPECT_EQ(freshReader(other, path).string(ownGrid), "FN42");
}

// A quit (here SIGTERM, as a logout sends) while a settings action's write waits on a slow disk ends the
// process once the write ended, the preset kept.
TEST(ProcessEnd, AQuitDuringAQueuedWriteOnASlowDiskEndsOnceTheWriteEnded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.ini");
    QProcess saving;
    QList<QByteArray> heard;
    test::startSettingsWriter(saving, path, {"queue-preset-and-run", "G90", "JA", "7.074"}, 1'200);
    ASSERT_TRUE(test::waitForWriterLine(saving, "queued", heard));
    saving.terminate();
    ASSERT_EQ(test::finishSettingsWriter(saving), 0);
    EXPECT_EQ(saving.exitStatus(), QProcess::NormalExit);
    UserDefaults reader(path);
    EXPECT_EQ(presetNames(reader), QStringList{"JA"});
}

// A second termination signal of any kind ends the process at once while its end still waits on the disk
// (here the bound value's write, with every sync taking 60 s): INT or HUP after TERM is not swallowed.
TEST(ProcessEnd, ASecondSignalOfAnotherKindEndsTheProcessAtOnce)
{
    for (const int second : {SIGINT, SIGHUP}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.ini");
        QProcess typing;
        QList<QByteArray> heard;
        test::startSettingsWriter(typing, path, {"set-soon-and-run", ownGrid, "FN42"}, 60'000);
        ASSERT_TRUE(test::waitForWriterLine(typing, "typed", heard));
        ASSERT_TRUE(test::signalPeer(typing, SIGTERM));
        ASSERT_TRUE(test::signalPeer(typing, second));
        // Ended by a signal, not by its own end after the slow write.
        ASSERT_TRUE(test::waitUntil([&] { return typing.state() == QProcess::NotRunning; })) << second;
        EXPECT_EQ(typing.exitStatus(), QProcess::CrashExit) << second;
    }
}

} // namespace
} // namespace velmo
