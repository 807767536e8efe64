/*
 * Drives SettingsFileBelief through tables of steps. Each step rewrites or keeps a temporary
 * defaults.ini, sets its modification time, reads it with readSettingsFile, and offers the reading
 * at a chosen point on this process's clock. It then checks whether the reading was believed,
 * which keys the belief still holds, and its unsettled and current flags. A second test checks
 * that readSettingsFile refuses a FIFO, a link to an endless device and an oversized file, and
 * reads none of them.
 */
#include "support/settings_file_reading.h"

#include "common/qt_printers.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace velmo
{
namespace
{

using Clock = SettingsFileBelief::Clock;

// What the file holds when it is read: absent for no file at all.
std::optional<QByteArray> whole()
{
    // Every call returns the same two-key content, so steps that use it differ only in time stamp
    // and timing.
    return QByteArray("[General]\ndigitalOwnCall=K1ABC\nlocked=true\n");
}

// One day in milliseconds (24 × 3600 × 1000 = 86,400,000), far past every bound the belief
// applies.
constexpr qint64 longAgo = 24 * 3600 * 1000;
// Narrowed to int because Step::atMilliseconds, the offset on this process's clock, is an int.
constexpr int quiet = int(settingsQuietInterval.count());
constexpr int settle = int(SettingsFileBelief::settleBound.count());
// Both bounds are turned into milliseconds so they can be used directly as a step's modifiedAgo.
constexpr qint64 emptyBound = std::chrono::milliseconds(abandonedRewriteBound).count();
constexpr qint64 cutBound = std::chrono::milliseconds(abandonedCutBound).count();

// replaced removes the file and writes step.file, or leaves no file when it is absent. kept
// touches neither the file nor its time stamp. ownWrite writes like replaced and also passes the
// file's identity as the process's own. tooLarge ignores step.file and writes content past
// settingsFileByteLimit.
enum class Write { replaced, kept, ownWrite, tooLarge };

struct Step {
    std::optional<QByteArray> file;
    qint64 modifiedAgo; // milliseconds before the reading; negative: a time stamp in the future
    int atMilliseconds; // this process's clock
    // The value offer is expected to return; unsettled is expected to be its inverse.
    bool believed;
    QStringList keys; // what the belief holds afterwards
    Write write = Write::replaced;
};

struct BeliefCase {
    const char* name;
    std::vector<Step> steps;
};

const QStringList both{"digitalOwnCall", "locked"};

// Sets only the modification time, leaving the access time alone through UTIME_OMIT. For example,
// at = 5,250 gives 5 seconds and 250,000,000 nanoseconds. A negative argument puts the stamp in
// the future.
void setModified(const QString& path, qint64 millisecondsAgo)
{
    const qint64 at = QDateTime::currentMSecsSinceEpoch() - millisecondsAgo;
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(at / 1000), long(at % 1000) * 1'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

TEST(SettingsFileBelief, AReadingIsBelievedOnlyOnceTheFileHasGoneQuietOrStoodPastItsBound)
{
    // Within a row the steps share one belief, so a later step sees what earlier ones made it
    // believe. In "written a line at a time", the readings at 100 and 200 ms are rejected and keys
    // stay both. At 300 ms the same content, stamped quiet ago, is believed.
    const std::vector<BeliefCase> cases = {
        {"changed long ago: believed at once", {{whole(), longAgo, 0, true, both}}},
        {"changed just now by another program: believed once quiet",
         {{whole(), 0, 0, false, {}}, {whole(), 0, quiet, true, both, Write::kept}}},
        {"written last by this program: believed at once", {{whole(), 0, 0, true, both, Write::ownWrite}}},
        {"written a line at a time: the last believed stays",
         {{whole(), longAgo, 0, true, both},
          {QByteArray("[General]\n"), 0, 100, false, both},
          {QByteArray("[General]\ndigitalOwnCall=K1ABC\n"), 0, 200, false, both},
          {whole(), 0, 300, false, both},
          {whole(), quiet, 300, true, both}}},
        {"a time stamp in the future: believed once seen unchanged through the interval",
         {{whole(), -longAgo, 0, false, {}}, {whole(), -longAgo, quiet, true, both, Write::kept}}},
        {"emptied just now: the last believed stays past the settle bound",
         {{whole(), longAgo, 0, true, both},
          {QByteArray(), 0, 10, false, both},
          {QByteArray(), 0, 10 + settle, false, both},
          {whole(), 0, 20 + settle, false, both},
          {whole(), longAgo, 30 + settle, true, both}}},
        {"emptied just now on the first reading: waited for",
         {{QByteArray(), 0, 0, false, {}}, {whole(), longAgo, 100, true, both}}},
        {"emptied past the bound: believed at once, also on the first reading",
         {{QByteArray(), emptyBound, 0, true, {}}}},
        {"emptied just before the bound: waited for", {{QByteArray(), emptyBound - 60'000, 0, false, {}}}},
        {"cut short inside a line: believed past its own bound",
         {{whole(), longAgo, 0, true, both},
          {QByteArray("[General]\ndigitalOwnCall=K1"), 0, 10, false, both},
          {QByteArray("[General]\ndigitalOwnCall=K1"), cutBound, 20, true, {"digitalOwnCall"}}}},
        {"renamed aside, then written again",
         {{whole(), longAgo, 0, true, both},
          {std::nullopt, 0, 10, false, both},
          {whole(), longAgo, 300, true, both}}},
        {"really gone: believed after the settle bound",
         {{whole(), longAgo, 0, true, both},
          {std::nullopt, 0, 10, false, both},
          {std::nullopt, 0, 10 + settle, true, {}}}},
        {"no file on the first reading: a fresh start",
         {{std::nullopt, 0, 0, true, {}}, {whole(), longAgo, 10, true, both}}},
        {"past the size limit: never believed",
         {{whole(), longAgo, 0, true, both},
          {std::nullopt, longAgo, 10, false, both, Write::tooLarge},
          {std::nullopt, longAgo, 10 + settle + quiet, false, both, Write::kept}}},
    };
    for (const BeliefCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row gets its own directory and belief, so a row's first step really is a first
        // reading.
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.ini");
        SettingsFileBelief belief;
        // Step times are offsets from this point, which simulates this process's clock, while the
        // real wall clock is passed alongside for comparison with file time stamps.
        const Clock::time_point start = Clock::now();
        for (const Step& step : row.steps) {
            // A kept step leaves both the contents and the stamp from the earlier step, which is
            // what lets time pass over an unchanged file.
            if (step.write != Write::kept) {
                // Removing first means a step with no file leaves the path empty, as after a
                // rename aside or a deletion.
                QFile::remove(path);
                if (step.file || step.write == Write::tooLarge) {
                    QFile file(path);
                    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                    if (step.write == Write::tooLarge)
                        file.write("[General]\nkey=" + QByteArray(settingsFileByteLimit, 'x') + "\n");
                    else
                        file.write(*step.file);
                }
            }
            // No time stamp can be set when the step left no file.
            if (step.write != Write::kept && QFile::exists(path)) {
                ASSERT_NO_FATAL_FAILURE(setModified(path, step.modifiedAgo));
            }
            // Taken after the write and before the read, so the identity matches the reading;
            // other steps pass nullopt.
            const auto own = step.write == Write::ownWrite ? settingsFileIdentity(path) : std::nullopt;
            const SettingsFileReading reading = readSettingsFile(path);
            EXPECT_EQ(belief.offer(reading, start + std::chrono::milliseconds(step.atMilliseconds),
                                   std::chrono::system_clock::now(), own),
                      step.believed)
                << step.atMilliseconds;
            // When a reading is refused, the keys must still be those of the last believed
            // reading.
            EXPECT_EQ(belief.values().keys(), step.keys) << step.atMilliseconds;
            EXPECT_EQ(belief.unsettled(), !step.believed);
            // current compares the belief against the file's identity as it stands now.
            EXPECT_EQ(belief.current(settingsFileIdentity(path)), step.believed);
        }
    }
}

// A path that is no regular file, or one far too large, is refused as unreadable without blocking on it or
// reading it without end; the store then replaces nothing.
TEST(SettingsFileReading, OnlyARegularFileWithinTheLimitIsRead)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.ini");
    // A FIFO with no writer would block an open or read; refusing it must not wait.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zeroLink = dir.filePath("zero.ini");
    // Reading through this link would never reach an end.
    ASSERT_TRUE(QFile::link("/dev/zero", zeroLink));
    const QString large = dir.filePath("large.ini");
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray line = "[General]\nkey=" + QByteArray(1000, 'x') + "\n";
        // The loop stops only once the size exceeds the limit, so the file is at least one byte
        // over it.
        while (file.size() <= settingsFileByteLimit)
            file.write(line);
    }
    for (const QString& path : {fifo, zeroLink, large}) {
        SCOPED_TRACE(path.toStdString());
        const SettingsFileReading reading = readSettingsFile(path);
        EXPECT_FALSE(reading.readable);
        EXPECT_FALSE(reading.wellFormed);
        EXPECT_FALSE(reading.whole);
        EXPECT_TRUE(reading.values.isEmpty());
    }
}

} // namespace
} // namespace velmo
