/*
 * Tests CIVTranscriptInspector::analyze on pasted report text and CATReportFileLoader::load on
 * files. Only lines that start exactly with "Sent CI-V:" or "Received CI-V:" after trimming count
 * as trace lines. Each must hold exactly one frame, or it is counted as malformed by its 1-based
 * line number. The tests also check the explanations, summary and rendered text, the caps on trace
 * lines and UTF-8 bytes, and bundle detection. The loader returns either the text or a
 * CATReportFileError, whose message() wording is checked too.
 */
#include "cat/report/cat_report_file_loader.h"
#include "cat/report/civ_transcript.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

QString lines(const QStringList& list)
{
    return list.join(u'\n');
}

TEST(CIVTranscriptInspector, ReadsTraceLinesOfAReportWithLineNumbersAndExplanations)
{
    const QString text = lines({
        "Velmo Varovoz v1",
        "Started (UTC): 2025-03-04T05:06:07.123Z",
        "CI-V exchange:",
        "\t  Sent CI-V: FE FE 88 E0 1D 19 FD  ",
        "Received CI-V: FE FE E0 88 1D 19 00 90 FD",
        "sent ci-v: FE FE 88 E0 03 FD",
        "Sent CI-V: FE FE 88 E0 03 FD",
        "Received CI-V: FE FE E0 88 03 00 40 07 14 00 FD",
    });
    const auto analysis = CIVTranscriptInspector::analyze(text);
    ASSERT_EQ(analysis.entries.size(), 4u);
    EXPECT_EQ(analysis.malformedCount, 0);
    EXPECT_FALSE(analysis.bundleOrMultipleReports);
    EXPECT_EQ(analysis.entries[0].lineNumber, 4);
    EXPECT_EQ(analysis.entries[3].lineNumber, 8);
    EXPECT_EQ(analysis.summary(), QString::fromUtf8("4 valid frames · 2 sent · 2 received"));
    EXPECT_EQ(
        analysis.rendered(),
        QString::fromUtf8(
            "4 valid frames · 2 sent · 2 received\n"
            "Line 4 · Sent · FE FE 88 E0 1D 19 FD · Velmo radio ID read request\n"
            "Line 5 · Received · FE FE E0 88 1D 19 00 90 FD · Velmo radio ID response; model interpretation "
            "requires verification\n"
            "Line 7 · Sent · FE FE 88 E0 03 FD · Active VFO frequency read request\n"
            "Line 8 · Received · FE FE E0 88 03 00 40 07 14 00 FD · 14074000 Hz (14.074000 MHz)"));
}

TEST(CIVTranscriptInspector, ExplainsSentFramesOnlyForTheirExactPayloads)
{
    // Explanations depend on the exact payload. 03 with an extra byte, 1D 19 with a trailing 00,
    // and a 05 frame differing only in its first payload byte all fall back to the generic
    // "Command 0x.." text.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"FE FE 88 E0 04 FD", "Active VFO mode read request"},
        {"FE FE 88 E0 05 00 40 07 14 00 FD",
         "Set active VFO frequency frame (pasted trace; physical action unverified)"},
        {"FE FE 88 E0 05 0A 40 07 14 00 FD", "Command 0x05; behavior not classified by this inspector"},
        {"FE FE 88 E0 15 02 FD", "S-meter read request"},
        {"FE FE 88 E0 15 15 FD", "Voltage-meter read request"},
        {"FE FE 88 E0 1C 00 FD", "T/RX status read request"},
        {"FE FE 88 E0 03 01 FD", "Command 0x03; behavior not classified by this inspector"},
        {"FE FE 88 E0 1D 19 00 FD", "Command 0x1D; behavior not classified by this inspector"},
        {"FE FE 88 E0 FA FD", "Command 0xFA; behavior not classified by this inspector"},
    };
    for (const auto& [hex, explanation] : cases) {
        const auto analysis = CIVTranscriptInspector::analyze(QStringLiteral("Sent CI-V: ") + hex);
        ASSERT_EQ(analysis.entries.size(), 1u) << hex;
        EXPECT_EQ(analysis.entries[0].explanation(), QString::fromUtf8(explanation)) << hex;
    }
}

TEST(CIVTranscriptInspector, CountsEveryTraceLineThatIsNotExactlyOneFrameAsMalformed)
{
    // Covers an empty frame, an odd hex digit, two frames on one line, a byte before the preamble,
    // an extra FD and a frame with no end byte.
    const QStringList malformed = {
        "Sent CI-V:",
        "Sent CI-V: FE FE 88 E0 03 F",
        "Sent CI-V: FE FE 88 E0 03 FD FE FE 88 E0 04 FD",
        "Sent CI-V: 00 FE FE E0 01 03 FD",
        "Received CI-V: FE FE E0 01 03 FD FD",
        "Received CI-V: FE FE E0 88 03 00 40",
    };
    const auto analysis = CIVTranscriptInspector::analyze(lines(malformed));
    EXPECT_TRUE(analysis.entries.empty());
    EXPECT_EQ(analysis.malformedCount, 6);
    EXPECT_EQ(analysis.malformedLineNumbers, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(analysis.summary(),
              QString::fromUtf8("0 valid frames · 0 sent · 0 received · 6 malformed trace lines"));
    EXPECT_TRUE(analysis.rendered().endsWith("Malformed line numbers: 1, 2, 3, 4, 5, 6"));

    // The lowercase line is not a trace line, so there is nothing to count and the no-trace
    // message is shown.
    EXPECT_EQ(CIVTranscriptInspector::analyze("Report without trace\nsent ci-v: zz").summary(),
              "No Sent CI-V or Received CI-V lines found.");
    // A single invalid hex token still counts as a malformed trace line, and counts of one take
    // the singular word.
    EXPECT_EQ(CIVTranscriptInspector::analyze("Received CI-V: FE FE E0 88 FB FD\nSent CI-V: 1").summary(),
              QString::fromUtf8("1 valid frame · 0 sent · 1 received · 1 malformed trace line"));
}

TEST(CIVTranscriptInspector, KeepsTheFirstTwentyMalformedLineNumbers)
{
    for (int count : {20, 25}) {
        QStringList text;
        for (int i = 0; i < count; ++i)
            text << "Sent CI-V: XX";
        const auto analysis = CIVTranscriptInspector::analyze(lines(text));
        EXPECT_EQ(analysis.malformedCount, count);
        ASSERT_EQ(analysis.malformedLineNumbers.size(), 20u);
        EXPECT_EQ(analysis.malformedLineNumbers.back(), 20);
        const QString numbersLine = analysis.rendered().split(u'\n').at(1);
        EXPECT_EQ(numbersLine.endsWith(" (first 20 shown)"), count == 25) << count;
    }
}

TEST(CIVTranscriptInspector, StopsAfterTheTraceLineLimit)
{
    QStringList text;
    // Alternating sent and received lines, one more than the limit; only 1600 are read, split 800
    // and 800.
    for (int i = 0; i < CIVTranscriptInspector::maximumTraceLines + 1; ++i)
        text << (i % 2 ? "Received CI-V: FE FE E0 88 FB FD" : "Sent CI-V: FE FE 88 E0 03 FD");
    // These two Started lines would flag multiple reports, yet bundleOrMultipleReports stays
    // false, so nothing after the trace-line limit is read.
    text << "Started (UTC): one"
         << "Started (UTC): two";
    const auto analysis = CIVTranscriptInspector::analyze(lines(text));
    EXPECT_TRUE(analysis.truncated);
    EXPECT_EQ(analysis.entries.size(), 1600u);
    EXPECT_FALSE(analysis.bundleOrMultipleReports);
    EXPECT_EQ(
        analysis.summary(),
        QString::fromUtf8("1600 valid frames · 800 sent · 800 received · stopped after 1,600 trace lines"));
}

TEST(CIVTranscriptInspector, RefusesTextOverTheByteLimitCountingUTF8Bytes)
{
    const QString line = "Sent CI-V: FE FE 88 E0 03 FD\n";
    // "é" is two bytes in UTF-8: the padding is counted in bytes, not characters.
    const int padBytes = CIVTranscriptInspector::maximumUTF8Bytes - int(line.toUtf8().size());
    const QString atLimit = line + QString(padBytes / 2, QChar(0x00E9)) + QString(padBytes % 2, u'a');
    ASSERT_EQ(atLimit.toUtf8().size(), CIVTranscriptInspector::maximumUTF8Bytes);
    const auto accepted = CIVTranscriptInspector::analyze(atLimit);
    EXPECT_FALSE(accepted.inputTooLarge);
    EXPECT_EQ(accepted.entries.size(), 1u);

    // One extra byte is refused outright: no entries are parsed, and rendered is just the summary.
    const auto refused = CIVTranscriptInspector::analyze(atLimit + "x");
    EXPECT_TRUE(refused.inputTooLarge);
    EXPECT_TRUE(refused.entries.empty());
    EXPECT_EQ(refused.summary(), "Report text is too large to inspect (limit: 500 KB of UTF-8 text).");
    EXPECT_EQ(refused.rendered(), refused.summary());
}

TEST(CIVTranscriptInspector, NoticesBundlesAndMultipleReports)
{
    // One Started line is fine and two are flagged. The bundle heading counts only as the whole
    // trimmed line, so text after it stops the match, while an attempt banner is flagged.
    const std::vector<std::pair<QString, bool>> cases = {
        {"Started (UTC): a\nSent CI-V: FE FE 88 E0 03 FD", false},
        {"Started (UTC): a\nStarted (UTC): b", true},
        {"  Velmo Varovoz CAT attempt bundle  ", true},
        {"Velmo Varovoz CAT attempt bundle (copy)", false},
        {"===== Attempt 1 of 1 =====", true},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CIVTranscriptInspector::analyze(text).bundleOrMultipleReports, expected)
            << text.toStdString();
}

// Files are written into a QTemporaryDir that is deleted along with the fixture.
class CATReportFileLoaderTest : public ::testing::Test
{
  protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function returning a
        // value; the path is returned even if the open fails.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(CATReportFileLoaderTest, ReturnsTheTextOrTheReasonItCannotBeUsed)
{
    const QByteArray report = QString::fromUtf8("Sent CI-V: FE FE 88 E0 03 FD\nNote: Grüße").toUtf8();
    EXPECT_EQ(std::get<QString>(CATReportFileLoader::load(write("ok.txt", report))),
              QString::fromUtf8(report));
    // An empty file is loaded as an empty QString, not treated as an error.
    EXPECT_EQ(std::get<QString>(CATReportFileLoader::load(write("empty.txt", {}))), QString());
    // A letter followed by 30 combining marks is the longest run accepted; the failure list shows
    // that 31 is refused.
    const QString fullRun = "Note: a" + QString(30, QChar(0x0301));
    EXPECT_EQ(std::get<QString>(CATReportFileLoader::load(write("run30.txt", fullRun.toUtf8()))), fullRun);
    // Exactly 500,000 bytes is accepted; the failure list shows that 500,001 is tooLarge.
    EXPECT_EQ(
        std::get<QString>(CATReportFileLoader::load(write("limit.txt", QByteArray(500'000, 'a')))).size(),
        500'000);

    const std::vector<std::pair<QString, CATReportFileError>> failures = {
        {write("large.txt", QByteArray(500'001, 'a')), CATReportFileError::tooLarge},
        {write("latin1.txt", QByteArray("Gr\xFC\xDF"
                                        "e")),
         CATReportFileError::invalidUTF8},
        {write("marks.txt", ("a" + QString(249'999, QChar(0x0301))).toUtf8()),
         CATReportFileError::combiningRun},
        {write("run.txt", ("Note: a" + QString(31, QChar(0x0301))).toUtf8()),
         CATReportFileError::combiningRun},
        {dir.filePath("missing.txt"), CATReportFileError::unreadable},
        {dir.path(), CATReportFileError::unreadable},
    };
    for (const auto& [path, error] : failures) {
        const auto result = CATReportFileLoader::load(path);
        ASSERT_TRUE(std::holds_alternative<CATReportFileError>(result)) << path.toStdString();
        EXPECT_EQ(std::get<CATReportFileError>(result), error) << path.toStdString();
    }
    // Each message says that the existing text was kept.
    EXPECT_EQ(message(CATReportFileError::tooLarge),
              "Report exceeds the 500 KB limit. Existing text was kept.");
    EXPECT_EQ(message(CATReportFileError::invalidUTF8), "Report is not UTF-8 text. Existing text was kept.");
    EXPECT_EQ(message(CATReportFileError::unreadable), "Could not open report. Existing text was kept.");
    EXPECT_EQ(message(CATReportFileError::combiningRun),
              "Report holds more than 30 combining marks in a row on one letter. Existing text was kept.");
}

} // namespace
} // namespace velmo
