/*
 * Tests DigitalDecodeReportBuilder, which turns FT8 and FT4 recording scan results into a
 * DigitalDecodeReport. Segment counts are summed, candidates without readable text are dropped,
 * and each kept candidate becomes a Message carrying status text, hash hint and recovery method.
 * The tests also check the report's JSON key order and its round trip through decode. They test
 * the default report file name built from the mode and WAV name and held to 255 bytes.
 */
#include "ft8/report/digital_decode_report_builder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace velmo
{
namespace
{

using namespace std::chrono;

// The fraction of a second is there to show that generatedAtUTC keeps whole seconds only.
const system_clock::time_point moment = sys_days{2026y / March / 1} + 12h + 15s + milliseconds(750);

// The sync holds start, 1234.5 Hz base and channel 2. changedKnownBitCount 4 later appears as
// correctedRawBitChoices. An invalid payload has its text removed so the builder sees no readable
// message.
FT8ValidatedCandidate ft8Candidate(const std::string& text, FT8MessageUnpackStatus status, double start)
{
    FT8ValidatedCandidate c;
    c.sync = {start, 1234.5, 2, 21, 19, 8.5};
    c.decode.status = FT8LDPCDecodeStatus::validated;
    c.decode.changedKnownBitCount = 4;
    c.decode.validatedCodeword = std::string(174, '0');
    c.message = {status, 1, std::nullopt, text};
    if (status == FT8MessageUnpackStatus::invalidPayload)
        c.message.text.reset();
    c.frequencyOffsetHz = -1.5625;
    return c;
}

// Keys of the JSON text in the order written, at any depth.
std::vector<std::string> keysIn(const std::string& json, const std::string& indent)
{
    std::vector<std::string> keys;
    const std::string opening = "\n" + indent + "\"";
    // Searching again from at + 1 visits each occurrence once.
    for (std::size_t at = json.find(opening); at != std::string::npos; at = json.find(opening, at + 1)) {
        const std::size_t first = at + opening.size();
        std::size_t last = first;
        while (last < json.size() && std::isalpha(static_cast<unsigned char>(json[last])))
            ++last;
        // The four characters after the key must be the closing quote and the " : " separator.
        if (last > first && json.compare(last, 4, "\" : ") == 0)
            keys.push_back(json.substr(first, last - first));
    }
    return keys;
}

TEST(DigitalDecodeReportBuilderTest, FT8ReportOfAStoppedScan)
{
    FT8ValidatedCandidate portable = ft8Candidate("CQ K1ABC/P FN42", FT8MessageUnpackStatus::standard, 0.5);
    FT8ValidatedCandidate hinted = ft8Candidate("<...> K1ABC RR73", FT8MessageUnpackStatus::nonstandard, 0.7);
    hinted.hashMatch = FT8HashMatch::possible("W1AW/7");
    hinted.usedParityReconstruction = true;
    hinted.usedInterferenceCancellation = true;
    FT8ValidatedCandidate collided = ft8Candidate("<...> K1ABC", FT8MessageUnpackStatus::nonstandard, 0.9);
    collided.hashMatch = FT8HashMatch::collision();
    const FT8ValidatedCandidate unreadable = ft8Candidate("", FT8MessageUnpackStatus::invalidPayload, 1.1);

    FT8RecordingScanResult result;
    result.totalSegments = 3;
    // Each segment pairs a sync search summary with a batch summary. The batch counts 10 + 6 give
    // timingCandidateCount 16 and 2 + 1 give readFailureCount 3. Two segments checked out of
    // totalSegments 3 leaves the report incomplete.
    result.segments = {{{0, 15, {}}, {10, 2, {portable, unreadable, hinted}}},
                       {{15, 15, {}}, {6, 1, {collided, portable}}}};
    result.completed = false;

    const DigitalDecodeReport report = DigitalDecodeReportBuilder::ft8(result, "night.wav", "1.0", moment);
    EXPECT_EQ(report.mode, "FT8");
    EXPECT_EQ(report.generatedAtUTC, "2026-03-01T12:00:15Z");
    EXPECT_FALSE(report.completed);
    EXPECT_EQ(report.checkedSections, 2);
    EXPECT_EQ(report.totalSections, 3);
    EXPECT_EQ(report.timingCandidateCount, 16);
    EXPECT_EQ(report.readFailureCount, 3);
    ASSERT_EQ(report.messages.size(), 4u); // the unreadable one left out, the repeated text kept
    EXPECT_EQ(report.messages[0],
              (DigitalDecodeReport::Message{0.5, 1234.5, 2, "CQ K1ABC/P FN42", "1", "standard", 4, 0, -1.5625,
                                            std::nullopt, std::nullopt}));
    EXPECT_EQ(report.messages[1].unverifiedHashHint, "possible only; unverified: W1AW/7");
    // Interference cancellation is listed before parity reconstruction.
    EXPECT_EQ(report.messages[1].recoveryMethod, "interference-cancellation+parity-reconstruction");
    EXPECT_EQ(report.messages[1].messageStatus, "nonstandard");
    EXPECT_EQ(report.messages[2].unverifiedHashHint, "collision; unresolved");
    EXPECT_EQ(report.messages[3].text, report.messages[0].text);

    const auto bytes = report.encodedData();
    const std::string json(bytes.begin(), bytes.end());
    // The top-level keys are written in alphabetical order.
    EXPECT_EQ(keysIn(json, "  "),
              (std::vector<std::string>{"appVersion", "checkedSections", "completed", "generatedAtUTC",
                                        "messages", "mode", "readFailureCount", "schemaVersion",
                                        "sourceFileName", "timingCandidateCount", "totalSections"}));
    const std::vector<std::string> plainKeys{"audioFrequencyHz",
                                             "audioFrequencyOffsetHz",
                                             "channelNumber",
                                             "correctedRawBitChoices",
                                             "messageStatus",
                                             "messageType",
                                             "startSeconds",
                                             "text",
                                             "timingOffsetMilliseconds"};
    const std::vector<std::string> messageKeys = keysIn(json, "      ");
    // The first nine keys at message depth belong to the first message. It has no hint or recovery
    // method, so those keys are left out rather than written.
    EXPECT_EQ(std::vector<std::string>(messageKeys.begin(), messageKeys.begin() + 9), plainKeys);
    // The slash in the text is escaped as \/.
    EXPECT_NE(json.find("\"text\" : \"CQ K1ABC\\/P FN42\""), std::string::npos);
    EXPECT_EQ(DigitalDecodeReport::decode(json), report);

    // With no segments, checkedSections is 0 while totalSections keeps the given 2.
    const FT8RecordingScanResult empty{2, {}, false, {}};
    const DigitalDecodeReport none = DigitalDecodeReportBuilder::ft8(empty, "a.wav", "1.0", moment);
    EXPECT_TRUE(none.messages.empty());
    EXPECT_EQ(none.checkedSections, 0);
    EXPECT_EQ(none.totalSections, 2);
    EXPECT_EQ(none.timingCandidateCount, 0);
}

TEST(DigitalDecodeReportBuilderTest, FT4ReportCarriesTimingOffsetsAndNoFT8Keys)
{
    FT4ValidatedCandidate corrected;
    corrected.sync = {3.2, 1500, 1, 16, 15, 9};
    // The report takes its correctedRawBitChoices of 5 from this correction. The unpack result's 0
    // and 0 appear as messageType "0.0".
    corrected.inspection.correction = FT8LDPCDecodeResult{FT8LDPCDecodeStatus::validated, 3, 5, 0, {}};
    corrected.inspection.message = FT8MessageUnpackResult{FT8MessageUnpackStatus::freeText, 0, 0, "TNX 73"};
    // 0.012 s becomes 12 timingOffsetMilliseconds.
    corrected.timingOffsetSeconds = 0.012;
    corrected.frequencyOffsetHz = -3.125;
    FT4ValidatedCandidate raw = corrected;
    raw.inspection.correction.reset();
    FT4ValidatedCandidate silent = corrected;
    // Without a correction the count is 0; without a message the candidate is dropped, leaving
    // two.
    silent.inspection.message.reset();

    FT4RecordingScanResult result;
    result.totalSegments = 1;
    result.segments = {{{0, 7.5, {corrected.sync, raw.sync, silent.sync}}, {3, 0, {corrected, raw, silent}}}};
    result.completed = true;

    const DigitalDecodeReport report = DigitalDecodeReportBuilder::ft4(result, "band.40m.wav", "1.0", moment);
    EXPECT_EQ(report.mode, "FT4");
    EXPECT_TRUE(report.completed);
    EXPECT_EQ(report.timingCandidateCount, 3); // sync candidates, not the batch's inspected count
    ASSERT_EQ(report.messages.size(), 2u);
    EXPECT_EQ(report.messages[0], (DigitalDecodeReport::Message{3.2, 1500, 1, "TNX 73", "0.0", "free-text", 5,
                                                                12, -3.125, std::nullopt, std::nullopt}));
    EXPECT_EQ(report.messages[1].correctedRawBitChoices, 0);
    const auto bytes = report.encodedData();
    const std::string json(bytes.begin(), bytes.end());
    // FT4 messages never carry the FT8-only keys.
    EXPECT_EQ(json.find("unverifiedHashHint"), std::string::npos);
    EXPECT_EQ(json.find("recoveryMethod"), std::string::npos);

    // The last extension is replaced by .json and inner dots stay.
    EXPECT_EQ(DigitalDecodeReportBuilder::defaultFileName("FT8", "band.40m.wav"), "Velmo-FT8-band.40m.json");
    EXPECT_EQ(DigitalDecodeReportBuilder::defaultFileName("FT4", "night.wav"), "Velmo-FT4-night.json");
}

// A WAV named with as many bytes as a file name may have gives a report name the file system takes: the WAV's
// part cut on a whole character, the prefix and the extension kept.
TEST(DigitalDecodeReportBuilder, DefaultFileNameOfTheLongestWAVNameFits)
{
    // The first case has 251 + 4 = 255 bytes. The stem is cut to 240 so that 10 bytes of prefix,
    // 240 and 5 of ".json" make 255. In the second, "a" plus 79 three-byte characters is 238 bytes
    // and one more would exceed 240, so the cut drops the rest and the "b". The third has no
    // extension and is cut the same way.
    std::string euros; // 83 characters of 3 bytes
    for (int i = 0; i < 83; ++i)
        euros += "\xe2\x82\xac";
    const struct {
        std::string wav;
        std::string report;
    } cases[] = {
        {std::string(251, 'x') + ".wav", "Velmo-FT8-" + std::string(240, 'x') + ".json"},
        {"a" + euros + "b.wav", "Velmo-FT8-a" + euros.substr(0, 79 * 3) + ".json"},
        {std::string(255, 'x'), "Velmo-FT8-" + std::string(240, 'x') + ".json"},
    };
    for (const auto& c : cases) {
        ASSERT_LE(c.wav.size(), 255u);
        const std::string name = DigitalDecodeReportBuilder::defaultFileName("FT8", c.wav);
        EXPECT_EQ(name, c.report) << c.wav;
        EXPECT_LE(name.size(), 255u);
    }
}

} // namespace
} // namespace velmo
