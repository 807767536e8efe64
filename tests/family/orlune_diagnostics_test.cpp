/*
 * Exercises the diagnostics logger end to end: JSON-lines batches go in through appendJSONLines
 * under a channel, flush writes them, and the tests read the segment files back from disk. A
 * fixture builds each logger over a temporary directory and rebuilds the expected segment path
 * itself, so any change to the path layout must change segment() too. Separate tests cover
 * stamping, batch rejection, refused channels, file modes, link refusal, a full disk and segment
 * rotation. lastWriteFailure is the one place a test sees errors, and it stays set once set.
 */
#include "family/orlune_diagnostics.h"

#include "family/orlune_store.h"
#include "support/full_file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/stat.h>

namespace velmo
{
namespace
{

const OrluneIdentity identity{"velmo-utility", "Velmo Varovoz", "net.orlune.velmo-varovoz", "0.1.0", "1"};
const QString runID = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

class DiagnosticsLog : public ::testing::Test
{
  protected:
    QTemporaryDir dir;

    // The fourth argument turns logging on; a small segmentLimit lets a test force rotation after
    // only a few bytes.
    std::unique_ptr<OrluneDiagnostics> logger(qint64 segmentLimit = OrluneDiagnostics::maximumSegmentBytes)
    {
        return std::make_unique<OrluneDiagnostics>(identity, dir.path(), runID, true, segmentLimit);
    }
    QString segment(const QString& channel, int index) const
    {
        // The path is Logs/appID/day/runID-channel-NNNN.jsonl, with the day as the first ten
        // characters of the current timestamp and the index zero-padded to four digits, so segment
        // 2 of "cat" ends "-cat-0002.jsonl".
        return dir.path() + "/Logs/velmo-utility/" + OrluneStore::timestamp().left(10) + '/' + runID + '-' +
               channel + '-' + QString::asprintf("%04d", index) + ".jsonl";
    }
    static QList<QByteArray> lines(const QString& path)
    {
        QFile file(path);
        // A missing file reads as no lines, so size checks also catch a segment that was never
        // written.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> result = file.readAll().split('\n');
        // Every record ends with a newline, so splitting leaves one empty tail that is not a
        // record.
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }
};

TEST_F(DiagnosticsLog, StampsEachRecordAndWritesCompactSortedLines)
{
    auto log = logger();
    // The blank line between the two records is skipped, which is why only two lines come back;
    // the caller's channel and eventID are overwritten while its url is kept.
    log->appendJSONLines(R"({"event":"a","url":"https://x/y","channel":"mine","eventID":"mine"})"
                         "\n\n"
                         R"({"event":"b","timestampUTC":"2020-01-01T00:00:00.000Z"})"
                         "\n",
                         "operations");
    log->flush();
    const QList<QByteArray> written = lines(segment("operations", 0));
    ASSERT_EQ(written.size(), 2);
    EXPECT_TRUE(written[0].contains(R"("url":"https://x/y")"));
    // Compact output has no space after a colon or a comma.
    EXPECT_FALSE(written[0].contains("\": ") || written[0].contains(", \""));

    const QJsonObject first = QJsonDocument::fromJson(written[0]).object();
    const QStringList keys = first.keys();
    EXPECT_EQ(keys, (QStringList{"appBuild", "appID", "appName", "appVersion", "bundleID", "channel", "event",
                                 "eventID", "monotonicUptimeSeconds", "processID", "runID", "schemaVersion",
                                 "timestampUTC", "url", "writtenAtUTC"}));
    // The sorted order is the file's own order too.
    EXPECT_TRUE(written[0].startsWith(R"({"appBuild":"1","appID":"velmo-utility",)"));
    EXPECT_EQ(first["channel"].toString(), "operations");
    EXPECT_NE(first["eventID"].toString(), "mine");
    EXPECT_EQ(first["runID"].toString(), runID);
    EXPECT_EQ(first["schemaVersion"].toInt(), 1);
    EXPECT_EQ(first["processID"].toInteger(), qint64(::getpid()));
    // A record without its own timestampUTC takes the write time; the second record keeps the one
    // it brought.
    EXPECT_EQ(first["timestampUTC"], first["writtenAtUTC"]);

    const QJsonObject second = QJsonDocument::fromJson(written[1]).object();
    EXPECT_EQ(second["timestampUTC"].toString(), "2020-01-01T00:00:00.000Z");
    EXPECT_EQ(second["writtenAtUTC"], first["writtenAtUTC"]);
    EXPECT_NE(second["eventID"], first["eventID"]);

    struct stat status {
    };
    ::stat(QFile::encodeName(segment("operations", 0)).constData(), &status);
    // The segment is readable and writable by the owner alone, and the day directory below is
    // private too.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ::stat(QFile::encodeName(QFileInfo(segment("operations", 0)).path()).constData(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_FALSE(log->lastWriteFailure());
}

TEST_F(DiagnosticsLog, SkipsNonObjectsAndDropsBatchWithMalformedLine)
{
    auto log = logger();
    // The array line is skipped and the object before it kept; the next batch has a malformed
    // line, so its valid first line is dropped too, and the bare number is skipped.
    log->appendJSONLines("{\"event\":\"kept\"}\n[1,2]", "cat");
    log->appendJSONLines("{\"event\":\"lost\"}\n{not json", "cat");
    log->appendJSONLines("7", "cat");
    log->flush();
    const QList<QByteArray> written = lines(segment("cat", 0));
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written[0].contains("\"kept\""));
    ASSERT_TRUE(log->lastWriteFailure());
}

TEST_F(DiagnosticsLog, RefusedChannelsWriteNothingAndRecordNothing)
{
    auto log = logger();
    // Empty, dot, dot-dot, a slash, a space and 101 characters are all refused before any
    // directory is made, and a refusal is not a write failure.
    for (const QString& channel :
         {QString(), QString("."), QString(".."), QString("a/b"), QString("a b"), QString(101, 'c')})
        log->appendJSONLines("{\"event\":\"x\"}", channel);
    log->flush();
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/Logs"));
    EXPECT_FALSE(log->lastWriteFailure());
}

TEST_F(DiagnosticsLog, DisabledLoggerCreatesNothing)
{
    // Passing std::nullopt as the enabled setting leaves the logger off.
    OrluneDiagnostics log(identity, dir.path(), runID, std::nullopt);
    EXPECT_FALSE(log.enabled()); // test programs register no bundle
    log.appendJSONLines("{\"event\":\"x\"}", "operations");
    log.flush();
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/Logs"));
}

TEST_F(DiagnosticsLog, SymlinkAtSegmentPathIsRefused)
{
    auto log = logger();
    const QString target = dir.path() + "/elsewhere.txt";
    // The call reports no error on success, so the private directory exists before the link is
    // planted.
    ASSERT_FALSE(OrluneStore::createPrivateDirectory(QFileInfo(segment("receive", 0)).path()));
    ASSERT_TRUE(QFile::link(target, segment("receive", 0)));
    log->appendJSONLines("{\"event\":\"x\"}", "receive");
    log->flush();
    // The dangling link is not followed, so its target is never created.
    EXPECT_FALSE(QFileInfo::exists(target));
    ASSERT_TRUE(log->lastWriteFailure());
    EXPECT_TRUE(log->lastWriteFailure()->contains("-receive-0000.jsonl"))
        << log->lastWriteFailure()->toStdString();

    // A later good batch elsewhere does not clear the failure.
    log->appendJSONLines("{\"event\":\"y\"}", "cat");
    log->flush();
    EXPECT_EQ(lines(segment("cat", 0)).size(), 1);
    EXPECT_TRUE(log->lastWriteFailure());
}

// A second name (hard link) of another file at the segment's name is refused too: that file is not appended
// to.
TEST_F(DiagnosticsLog, SecondNameAtSegmentPathIsRefused)
{
    auto log = logger();
    const QString other = dir.path() + "/operator-notes.txt";
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the operator's own file\n");
    }
    ASSERT_FALSE(OrluneStore::createPrivateDirectory(QFileInfo(segment("receive", 0)).path()));
    ASSERT_EQ(
        ::link(QFile::encodeName(other).constData(), QFile::encodeName(segment("receive", 0)).constData()),
        0);
    log->appendJSONLines("{\"event\":\"x\"}", "receive");
    log->flush();
    EXPECT_EQ(lines(other), QList<QByteArray>{"the operator's own file"});
    ASSERT_TRUE(log->lastWriteFailure());
    EXPECT_TRUE(log->lastWriteFailure()->contains("-receive-0000.jsonl: it is a second name of another file"))
        << log->lastWriteFailure()->toStdString();
}

// After the disk is freed, the file must hold only whole lines, so the partly written batch has to
// be truncated away, not left torn.
TEST(DiagnosticsFullDisk, ABatchCutShortIsRemovedSoEveryLineStaysWhole)
{
    test::FullFileSystem disk;
    OrluneDiagnostics log(identity, disk.path("Orlune"), runID, true);
    log.appendJSONLines(R"({"event":"before"})", "cat");
    log.flush();
    ASSERT_FALSE(log.lastWriteFailure());
    disk.fill();
    // Longer than any room a filled disk still has at the end of the file's last block.
    log.appendJSONLines("{\"event\":\"cut\",\"detail\":\"" + QByteArray(20'000, 'd') + "\"}", "cat");
    log.flush();
    ASSERT_TRUE(log.lastWriteFailure());
    EXPECT_TRUE(log.lastWriteFailure()->endsWith(disk.reason())) << log.lastWriteFailure()->toStdString();
    disk.release();
    log.appendJSONLines(R"({"event":"after"})", "cat");
    log.flush();

    // value(0) gives an empty name when no file is listed, and the open below then fails with that
    // name in the message.
    QFile file(OrluneDiagnostics::logFiles(identity, disk.path("Orlune")).value(0));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QByteArray bytes = file.readAll();
    QStringList events;
    for (const QByteArray& line : bytes.split('\n')) {
        if (!line.isEmpty())
            events.append(QJsonDocument::fromJson(line).object()["event"].toString("<torn line>"));
    }
    EXPECT_EQ(events, (QStringList{"before", "after"})) << bytes.left(300).toStdString();
}

TEST(DiagnosticsSegments, RotatesOnlyWhenANonEmptySegmentWouldPassTheLimit)
{
    using Segment = OrluneDiagnostics::Segment;
    struct Case {
        std::optional<Segment> current;
        qint64 batch;
        Segment expected;
    };
    // The cases place the limit at 8,388,608 bytes: 8,388,000 plus 608 lands on it exactly and
    // stays in segment 0, while plus 609 passes it and starts segment 1 at zero bytes. With no
    // current segment, or an empty one such as index 3, a batch larger than the limit still goes
    // there.
    const Case cases[] = {
        {std::nullopt, 9'000'000, {0, 0}},    {Segment{0, 8'388'000}, 608, {0, 8'388'000}},
        {Segment{0, 8'388'000}, 609, {1, 0}}, {Segment{3, 0}, 9'000'000, {3, 0}},
        {Segment{0, 9'000'000}, 1, {1, 0}},
    };
    for (const Case& c : cases) {
        const Segment chosen = OrluneDiagnostics::chooseSegment(c.current, c.batch);
        EXPECT_EQ(chosen.index, c.expected.index);
        EXPECT_EQ(chosen.bytes, c.expected.bytes);
    }
}

TEST_F(DiagnosticsLog, EachChannelNumbersItsOwnSegments)
{
    // With a one-byte limit, the first batch fills the empty segment 0 and each later one would
    // pass the limit, so "cat" reaches index 2.
    auto log = logger(1); // every batch after the first starts a new segment
    for (int i = 0; i < 3; ++i)
        log->appendJSONLines("{\"event\":\"x\"}", "cat");
    log->appendJSONLines("{\"event\":\"x\"}", "operations");
    log->flush();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lines(segment("cat", i)).size(), 1) << i;
    EXPECT_EQ(lines(segment("operations", 0)).size(), 1);
    // "operations" counts from 0 on its own, and its only batch never rotates.
    EXPECT_FALSE(QFileInfo::exists(segment("operations", 1)));

    // The listing spans all channels: three "cat" segments plus one "operations" segment.
    const QStringList files = OrluneDiagnostics::logFiles(identity, dir.path());
    EXPECT_EQ(files.size(), 4);
    EXPECT_TRUE(files.contains(segment("cat", 2)));
}

} // namespace
} // namespace velmo
