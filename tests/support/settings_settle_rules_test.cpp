// The one rule by which a reading of the settings file is believed, as each of its askers meets it: the write
// under the lock, the reads and the file watch, and the check of the file as stored now (the probe's).
#include "support/settings_settle_rules.h"

#include "common/qt_printers.h"
#include "common/wait_until.h"
#include "support/user_defaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <future>
#include <sys/stat.h>

namespace velmo::settings_settle_rules_test
{
namespace
{

using Clock = std::chrono::steady_clock;

// A read made on a thread other than the window's, which looks at the file itself.
template <typename Read> auto offWindowThread(Read read)
{
    return std::async(std::launch::async, read).get();
}

constexpr qint64 hour = 3600 * 1000;
const QByteArray whole = "[General]\ndigitalOwnCall=K1ABC\n";
const QByteArray cut = "[General]\ndigitalOwnCall=K1";

enum class Kind { file, fifo, tooLarge };

struct Row {
    const char* name;
    Kind kind;
    QByteArray bytes;
    qint64 modifiedAgo;                 // milliseconds before the asker starts; negative: in the future
    std::chrono::milliseconds bound{0}; // the empty and cut bounds shortened; zero: the real ones
    UserDefaultsStatus write;           // what a write comes to
    bool stored;                        // whether the stored-now check answers with values
    SettingsReadingState state;         // what the reads find once the write or the check has looked
};

void setModified(const QString& path, qint64 millisecondsAgo)
{
    const qint64 at = QDateTime::currentMSecsSinceEpoch() - millisecondsAgo;
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(at / 1000), long(at % 1000) * 1'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// A whole file another program wrote an hour ago: believed at once.
void writeWholeAnHourAgo(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(whole);
    file.close();
    ASSERT_NO_FATAL_FAILURE(setModified(path, hour));
}

void make(const QString& path, const Row& row)
{
    QFile::remove(path);
    if (row.kind == Kind::fifo) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return;
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(row.kind == Kind::tooLarge ? "[General]\nkey=" + QByteArray(settingsFileByteLimit, 'x') + "\n"
                                          : row.bytes);
    file.close();
    ASSERT_NO_FATAL_FAILURE(setModified(path, row.modifiedAgo));
}

TEST(SettingsSettleRules, OneJudgeOfAReadingForTheWriteTheReadsAndTheStoredNowCheck)
{
    using E = UserDefaultsError;
    using S = SettingsReadingState;
    const std::chrono::milliseconds shortBound{400};
    const Row rows[] = {
        {"whole, changed long ago", Kind::file, whole, hour, {}, std::nullopt, true, S::settled},
        {"whole, changed just now: believed once quiet",
         Kind::file,
         whole,
         0,
         {},
         std::nullopt,
         true,
         S::settled},
        {"whole, a time in the future: believed once seen quiet",
         Kind::file,
         whole,
         -hour,
         {},
         std::nullopt,
         true,
         S::settled},
        {"cut short just now", Kind::file, cut, 0, {}, E::rewriteUnderWay, false, S::settling},
        {"cut short past its bound", Kind::file, cut, 61'000, {}, std::nullopt, true, S::settled},
        {"emptied just now", Kind::file, {}, 0, {}, E::rewriteUnderWay, false, S::settling},
        {"emptied past its bound", Kind::file, {}, 11 * 60'000, {}, std::nullopt, true, S::settled},
        {"emptied, a time in the future", Kind::file, {}, -hour, {}, E::rewriteUnderWay, false, S::settling},
        {"emptied, a time in the future, seen empty past the bound",
         Kind::file,
         {},
         -hour,
         shortBound,
         std::nullopt,
         true,
         S::settled},
        {"cut short, a time in the future, seen so past the bound", Kind::file, cut, -hour, shortBound,
         std::nullopt, true, S::settled},
        {"no regular file", Kind::fifo, {}, 0, {}, E::unreadableFile, false, S::unreadable},
        {"over the size limit", Kind::tooLarge, {}, hour, {}, E::unreadableFile, false, S::unreadable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setAbandonedRewriteBoundForTesting(row.bound);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.ini");
        {
            // The write, as a process that has just started.
            ASSERT_NO_FATAL_FAILURE(make(path, row));
            UserDefaults defaults(path);
            EXPECT_EQ(defaults.setString("digitalOwnGrid", "FN42"), row.write);
            if (!row.write) {
                EXPECT_EQ(defaults.string("digitalOwnGrid"), "FN42");
            } else {
                EXPECT_EQ(defaults.readingState(), row.state);
            }
        }
        {
            // The check of the file as stored now, within the same bound as a write.
            ASSERT_NO_FATAL_FAILURE(make(path, row));
            UserDefaults defaults(path);
            const auto stored = defaults.readStoredNow(Clock::now() + settingsLockWait);
            EXPECT_EQ(stored.has_value(), row.stored);
            if (stored && row.kind == Kind::file && !row.bytes.isEmpty()) {
                EXPECT_TRUE(stored->contains("digitalOwnCall"));
            }
            // The reads after it judge by the same sight of the file (a read off the window's thread looks at
            // the file; the window's own answers from memory, which the watch keeps).
            EXPECT_EQ(offWindowThread([&] { return defaults.readingState(); }), row.state);
            EXPECT_EQ(offWindowThread([&] { return defaults.readingSettled(); }), row.state == S::settled);
        }
        {
            // The reads and the watch, looking until the file is believed (or for as long as a write waits).
            ASSERT_NO_FATAL_FAILURE(make(path, row));
            UserDefaults defaults(path);
            const Clock::time_point until = Clock::now() + settingsLockWait;
            test::waitUntil([&] { return defaults.readingState() != S::settling || Clock::now() > until; });
            EXPECT_EQ(defaults.readingState(), row.state);
        }
    }
    setAbandonedRewriteBoundForTesting(std::chrono::milliseconds(0));
}

// A settings folder that could not be reached and then can again (here: its link made a loop, then put back),
// with the file in it untouched, is believed again at once: by the reads and by the watch, whose looks see
// what no notice tells (the link lies above the folder it watches).
TEST(SettingsSettleRules, AFolderReadableAgainSettlesWithoutTheFileChanging)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QFile::link(dir.filePath("real"), folder));
    const QString path = folder + "/defaults.ini";
    ASSERT_NO_FATAL_FAILURE(writeWholeAnHourAgo(path));
    UserDefaults defaults(path);
    ASSERT_TRUE(defaults.readingSettled());
    QSignalSpy settled(&defaults, &UserDefaults::readingSettledChanged);

    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QFile::link(folder, folder));
    EXPECT_EQ(offWindowThread([&] { return defaults.readingState(); }), SettingsReadingState::unreadable);
    EXPECT_TRUE(test::waitUntil([&] { return !settled.isEmpty(); }));
    EXPECT_EQ(defaults.readingState(), SettingsReadingState::unreadable);
    EXPECT_FALSE(defaults.readingSettled());
    EXPECT_EQ(defaults.string("digitalOwnCall"), "K1ABC");

    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QFile::link(dir.filePath("real"), folder));
    EXPECT_TRUE(test::waitUntil([&] { return defaults.readingSettled(); }));
    EXPECT_EQ(defaults.readingState(), SettingsReadingState::settled);
    EXPECT_EQ(defaults.string("digitalOwnCall"), "K1ABC");
}

// The same through the watch alone: a file put aside with a FIFO in its place, then back.
TEST(SettingsSettleRules, TheWatchBelievesAFileReadableAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.ini");
    const QString aside = dir.filePath("aside.ini");
    ASSERT_NO_FATAL_FAILURE(writeWholeAnHourAgo(path));
    UserDefaults defaults(path);
    ASSERT_TRUE(defaults.readingSettled());
    QSignalSpy settled(&defaults, &UserDefaults::readingSettledChanged);

    ASSERT_TRUE(QFile::rename(path, aside));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Only the watch looks: no read of this process asks meanwhile.
    ASSERT_TRUE(test::waitUntil([&] { return settled.count() == 1; }));
    EXPECT_EQ(settled[0][0].toBool(), false);
    ASSERT_EQ(::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()), 0);
    ASSERT_TRUE(test::waitUntil([&] { return settled.count() == 2; }));
    EXPECT_EQ(settled[1][0].toBool(), true);
    EXPECT_EQ(defaults.string("digitalOwnCall"), "K1ABC");
}

} // namespace
} // namespace velmo::settings_settle_rules_test
