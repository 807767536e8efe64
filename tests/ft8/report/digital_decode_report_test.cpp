/*
 * Tests DigitalDecodeReport's JSON. encodedData writes pretty-printed JSON with sorted keys, " : "
 * separators, escaped slashes, and optional fields left out instead of null. decode reads it back
 * to an equal report, skips unknown keys and throws DigitalDecodeReportFailure on missing,
 * mistyped or malformed input. Non-finite numbers fail encoding, and timestampText shows whole UTC
 * seconds.
 */
#include "ft8/report/digital_decode_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace velmo
{
namespace
{

std::string text(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// One plain message and one carrying both optional fields, so both shapes are encoded.
DigitalDecodeReport sampleReport()
{
    DigitalDecodeReport report;
    report.appVersion = "1.2";
    report.mode = "FT8";
    report.sourceFileName = "night/1.wav";
    report.generatedAtUTC = "2026-03-01T12:00:15Z";
    report.completed = false;
    report.checkedSections = 1;
    report.totalSections = 2;
    report.timingCandidateCount = 7;
    report.readFailureCount = 1;
    DigitalDecodeReport::Message plain{0.5,     1234.5, 1, "CQ K1ABC/P FN42", "1", "standard", 3, 0,
                                       -1.5625, {},     {}};
    DigitalDecodeReport::Message hinted = plain;
    hinted.text = "<...> K1ABC RR73";
    hinted.unverifiedHashHint = "possible only; unverified: W1AW/7";
    hinted.recoveryMethod = "interference-cancellation+parity-reconstruction";
    report.messages = {plain, hinted};
    return report;
}

TEST(DigitalDecodeReport, EncodesPrettySortedJsonWithEscapedSlashes)
{
    const std::string json = text(sampleReport().encodedData());
    // Runs from the first message's opening brace to its "    }," close, which has a comma because
    // a second message follows.
    const std::string firstMessage =
        json.substr(json.find("    {"), json.find("    },") - json.find("    {"));
    // The last key carries no trailing comma.
    EXPECT_EQ(firstMessage, "    {\n"
                            "      \"audioFrequencyHz\" : 1234.5,\n"
                            "      \"audioFrequencyOffsetHz\" : -1.5625,\n"
                            "      \"channelNumber\" : 1,\n"
                            "      \"correctedRawBitChoices\" : 3,\n"
                            "      \"messageStatus\" : \"standard\",\n"
                            "      \"messageType\" : \"1\",\n"
                            "      \"startSeconds\" : 0.5,\n"
                            "      \"text\" : \"CQ K1ABC\\/P FN42\",\n"
                            "      \"timingOffsetMilliseconds\" : 0\n");
    EXPECT_EQ(json.substr(0, json.find("\"messages\"")), "{\n"
                                                         "  \"appVersion\" : \"1.2\",\n"
                                                         "  \"checkedSections\" : 1,\n"
                                                         "  \"completed\" : false,\n"
                                                         "  \"generatedAtUTC\" : \"2026-03-01T12:00:15Z\",\n"
                                                         "  ");
    // recoveryMethod sorts between messageType and startSeconds, and unverifiedHashHint sorts
    // last.
    EXPECT_NE(json.find("\"recoveryMethod\" : \"interference-cancellation+parity-reconstruction\",\n"
                        "      \"startSeconds\""),
              std::string::npos);
    EXPECT_NE(json.find("\"unverifiedHashHint\" : \"possible only; unverified: W1AW\\/7\"\n    }"),
              std::string::npos);
    EXPECT_NE(json.find("  \"sourceFileName\" : \"night\\/1.wav\",\n"
                        "  \"timingCandidateCount\" : 7,\n"
                        "  \"totalSections\" : 2\n}"),
              std::string::npos);
    // Absent optionals produce no null anywhere.
    EXPECT_EQ(json.find("null"), std::string::npos);
}

TEST(DigitalDecodeReport, DecodesBackToEqualValues)
{
    const DigitalDecodeReport report = sampleReport();
    EXPECT_EQ(DigitalDecodeReport::decode(text(report.encodedData())), report);

    DigitalDecodeReport empty;
    empty.mode = "FT4";
    empty.messages.clear();
    const std::string json = text(empty.encodedData());
    // An empty messages array is written inline as [].
    EXPECT_NE(json.find("\"messages\" : [],"), std::string::npos);
    EXPECT_EQ(DigitalDecodeReport::decode(json), empty);

    // Reals that need every digit survive the trip.
    DigitalDecodeReport precise = sampleReport();
    // 0.1 + 0.2 is not exactly 0.3, so only output with enough digits decodes to the same double.
    precise.messages[0].startSeconds = 0.1 + 0.2;
    precise.messages[0].audioFrequencyHz = 1.0 / 3.0;
    EXPECT_EQ(DigitalDecodeReport::decode(text(precise.encodedData())), precise);
}

TEST(DigitalDecodeReport, DecodingToleratesUnknownKeysAndRefusesMissingOrMistypedOnes)
{
    const std::string json = text(sampleReport().encodedData());
    std::string extra = json;
    // Inserted right after the opening brace, with a comma joining it to the first real key. Its
    // nested array, object and null must be skipped.
    extra.insert(1, "\"futureKey\" : [1, {\"a\" : null}],");
    EXPECT_EQ(DigitalDecodeReport::decode(extra), sampleReport());

    struct Case {
        std::string from;
        std::string to;
    };
    // Each case makes one replacement in valid JSON and must throw.
    const Case cases[] = {
        {"\"checkedSections\" : 1,", ""},               // missing top-level key
        {"\"channelNumber\" : 1,", ""},                 // missing message key
        {"\"completed\" : false", "\"completed\" : 0"}, // wrong type
        {"\"checkedSections\" : 1", "\"checkedSections\" : 1.5"},
        {"\"text\" : \"CQ", "\"text\" : 5, \"x\" : \"CQ"},
        {"{", "["},
    };
    for (const Case& c : cases) {
        std::string broken = json;
        broken.replace(broken.find(c.from), c.from.size(), c.to);
        EXPECT_THROW(DigitalDecodeReport::decode(broken), DigitalDecodeReportFailure) << c.from;
    }
    // The inputs are empty, unclosed, a trailing comma, trailing text, a leading zero and a lone
    // surrogate escape.
    for (const char* bad : {"", "{", "{\"a\" : 1,}", "{} x", "{\"a\" : 01}", "{\"a\" : \"\\ud800\"}"})
        EXPECT_THROW(DigitalDecodeReport::decode(bad), DigitalDecodeReportFailure) << bad;
}

TEST(DigitalDecodeReport, NumberThatJsonCannotHoldIsAnEncodingError)
{
    // Infinity and NaN have no JSON form.
    for (const double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
        DigitalDecodeReport report = sampleReport();
        report.messages[1].audioFrequencyOffsetHz = bad;
        EXPECT_THROW(report.encodedData(), DigitalDecodeReportFailure);
    }
}

TEST(DigitalDecodeReport, TimestampShowsWholeUtcSeconds)
{
    using namespace std::chrono;
    const sys_seconds base = sys_days{2026y / March / 1} + 12h + 15s;
    EXPECT_EQ(DigitalDecodeReport::timestampText(base), "2026-03-01T12:00:15Z");
    EXPECT_EQ(DigitalDecodeReport::timestampText(base + milliseconds(999)), "2026-03-01T12:00:15Z");
    // Half a second before the Unix epoch shows the earlier whole second, so the time is floored
    // rather than truncated toward zero.
    EXPECT_EQ(DigitalDecodeReport::timestampText(sys_days{1969y / December / 31} + 23h + 59min + 59s +
                                                 milliseconds(500)),
              "1969-12-31T23:59:59Z");
}

} // namespace
} // namespace velmo
