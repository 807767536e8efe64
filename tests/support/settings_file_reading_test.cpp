#include "support/settings_file_reading.h"

#include "common/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace velmo
{
namespace
{

using Clock = SettingsFileBelief::Clock;

// What the file holds when it is read: absent for no file at all.
std::optional<QByteArray> whole()
{
    return QByteArray("[General]\ndigitalOwnCall=K1ABC\nlocked=true\n");
}

struct Step {
    std::optional<QByteArray> file;
    int atMilliseconds;
    bool believed;
    QStringList keys; // what the belief holds afterwards
};

struct BeliefCase {
    const char* name;
    std::vector<Step> steps;
};

const QStringList both{"digitalOwnCall", "locked"};

TEST(SettingsFileBelief, AReadingThatIsNotWholeIsBelievedOnlyOnceItStaysSo)
{
    const int bound = int(SettingsFileBelief::settleBound.count());
    const std::vector<BeliefCase> cases = {
        {"emptied in place, then written again",
         {{whole(), 0, true, both}, {QByteArray(), 10, false, both}, {whole(), 200, true, both}}},
        {"renamed aside, then written again",
         {{whole(), 0, true, both}, {std::nullopt, 10, false, both}, {whole(), 300, true, both}}},
        {"cut short inside a line",
         {{whole(), 0, true, both}, {QByteArray("[General]\ndigitalOwnCall=K1"), 10, false, both}}},
        {"really emptied: believed after the bound, and from then on",
         {{whole(), 0, true, both},
          {QByteArray(), 10, false, both},
          {QByteArray(), 10 + bound - 1, false, both},
          {QByteArray(), 10 + bound, true, {}},
          {std::nullopt, 20 + bound, true, {}}}},
        {"no file on the first reading: a fresh start",
         {{std::nullopt, 0, true, {}}, {whole(), 10, true, both}}},
        {"an empty file on the first reading is waited for",
         {{QByteArray(), 0, false, {}}, {whole(), 100, true, both}}},
        {"a hand-edited file without a last line break is believed",
         {{QByteArray("[General]\nflag=YES"), 0, true, {"flag"}}}},
    };
    for (const BeliefCase& row : cases) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.ini");
        SettingsFileBelief belief;
        const Clock::time_point start = Clock::now();
        for (const Step& step : row.steps) {
            QFile::remove(path);
            if (step.file) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(*step.file);
            }
            const SettingsFileReading reading = readSettingsFile(path);
            EXPECT_EQ(belief.offer(reading, start + std::chrono::milliseconds(step.atMilliseconds)),
                      step.believed)
                << step.atMilliseconds;
            EXPECT_EQ(belief.values().keys(), step.keys) << step.atMilliseconds;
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
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zeroLink = dir.filePath("zero.ini");
    ASSERT_TRUE(QFile::link("/dev/zero", zeroLink));
    const QString large = dir.filePath("large.ini");
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray line = "[General]\nkey=" + QByteArray(1000, 'x') + "\n";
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
