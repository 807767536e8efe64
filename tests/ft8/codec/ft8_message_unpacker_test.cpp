/*
 * Checks how 77-bit payloads, written as strings of '0' and '1', unpack into a status and display
 * text. The vector test runs each test vector's channel codeword through the FT8 or FT4 unpacker.
 * It compares the result with expectedForVector, which turns the vector's type label and
 * normalised text into what this system shows. The other tests build payloads field by field with
 * the payload_builder packers and feed them to unpackValidatedPayload, which takes the 77 payload
 * bits directly. They probe the edges of the standard, nonstandard, RTTY, free-text and telemetry
 * fields, then the raw call-field decoding and the report code of each status.
 */
#include "ft8/codec/ft8_message_unpacker.h"
#include "ft8/codec/ft8_nonstandard_message.h"
#include "ft8/codec/ft8_standard_message.h"
#include "ft8/codec/payload_builder.h"
#include "ft8/support/vectors.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace velmo
{
namespace
{

using Status = FT8MessageUnpackStatus;
using test::bits;
using test::standardCallValue;

// Built by standardCallValue, which offsets the packed callsign by 6257896, so both values sit in
// the callsign range of the 28-bit call field.
const std::uint32_t k1abc = standardCallValue("K1ABC");
const std::uint32_t w9xyz = standardCallValue("W9XYZ");
// Lies inside 2063592 to 6257895, the 2^22 values that CallFieldRanges shows decode as
// unsupported, so any message carrying it in a call field is expected to report unsupportedFields.
constexpr std::uint32_t hashedCall = 2063592 + 12345;

// One expectation per case; text is nullopt whenever the status carries no readable message.
struct Expected {
    Status status;
    std::optional<std::string> text;
};

// Asserts that a result exists first: nullopt means the payload itself was refused, which is
// distinct from a result whose status is invalidPayload.
void expectUnpacks(const std::string& payload, const Expected& expected)
{
    const auto result = FT8MessageUnpacker::unpackValidatedPayload(payload);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, expected.status);
    EXPECT_EQ(result->text, expected.text);
}

// What this system shows for a vector row: hashed partners as "<...>", a 22-bit hashed call unsupported,
// and telemetry always as all 18 hex digits.
// The text with every bracketed call ("<W1AW/7>") shown as "<...>", as an unresolved hash reads.
std::string withHashesHidden(const std::string& text)
{
    // Trace "K1ABC <W1AW/7> RR73": '<' at 6 and '>' at 13 give "K1ABC <...>", from becomes 14, no
    // further '<' is found, and " RR73" is appended.
    std::string shown;
    std::size_t from = 0;
    // Each later search starts after the last '>', so each bracketed call is replaced once.
    for (std::size_t open = text.find('<'); open != std::string::npos; open = text.find('<', from)) {
        const std::size_t close = text.find('>', open);
        // A '<' with no closing '>' stops the replacing, and the rest of the text from that point
        // is kept as written.
        if (close == std::string::npos)
            break;
        shown += text.substr(from, open - from) + "<...>";
        from = close + 1;
    }
    return shown + text.substr(from);
}

Expected expectedForVector(const test::FT8TestVector& v)
{
    // Keyed by the vector's message text and used instead of the hidden normalised text; its one
    // entry maps the message to itself, so that row expects the message exactly as written.
    static const std::map<std::string, std::string> shownDifferently = {
        {"00000000000000ABCD", "00000000000000ABCD"},
    };
    // These type labels are expected to produce no text at all, whatever the row holds.
    if (v.type == "0.1" || v.type == "0.3" || v.type == "0.4" || v.type == "5")
        return {Status::unsupportedType, std::nullopt};
    // A bracket in the normalised text marks a hashed call, and outside type 4 the unpacker
    // refuses such fields rather than showing them.
    const bool hashed = v.normalised.find('<') != std::string::npos;
    if (hashed && v.type != "4")
        return {Status::unsupportedFields, std::nullopt};
    const auto shown = shownDifferently.find(v.message);
    const std::string text = shown != shownDifferently.end() ? shown->second : withHashesHidden(v.normalised);
    static const std::map<std::string, Status> byType = {{"0.0", Status::freeText},
                                                         {"0.5", Status::telemetry},
                                                         {"1", Status::standard},
                                                         {"2", Status::standard},
                                                         {"3", Status::rtty}};
    // Type 4 keeps its text even with a hash, shown as "<...>"; only the status tells whether a
    // hash is present.
    if (v.type == "4")
        return {hashed ? Status::nonstandardUnresolvedHash : Status::nonstandard, text};
    // at() throws std::out_of_range for a type label missing from byType, so a row of a new type
    // fails the test instead of passing with some default status.
    return {byType.at(v.type), text};
}

TEST(FT8MessageUnpackerTest, EveryVectorRowUnpacksAsThisSystemShowsIt)
{
    for (const auto& v : test::ft8TestVectors()) {
        // Mode plus message names the row in any failure.
        SCOPED_TRACE(v.mode + " " + v.message);
        const std::string codeword = test::channelCodeword(v);
        // FT4 rows go through the FT4 unpacker; every other row is treated as FT8.
        const auto result =
            v.mode == "FT4" ? FT4MessageUnpacker::unpack(codeword) : FT8MessageUnpacker::unpack(codeword);
        ASSERT_TRUE(result);
        const Expected expected = expectedForVector(v);
        EXPECT_EQ(result->status, expected.status);
        EXPECT_EQ(result->text, expected.text);
        // typeLabel must reproduce the vector's label exactly, such as "0.5" or "4".
        EXPECT_EQ(result->typeLabel(), v.type);
        // n3 is present exactly when i3 is 0.
        EXPECT_EQ(result->n3.has_value(), result->i3 == 0);
    }
}

TEST(FT8MessageUnpackerTest, CodewordsThatAreNotValidGiveNothing)
{
    const auto& v = test::ft8TestVectors().front();
    const std::string valid = test::channelCodeword(v);
    // Guards against the corruptions below failing for some unrelated reason.
    ASSERT_TRUE(FT8MessageUnpacker::unpack(valid));
    std::string unmeasured = valid;
    // A '?' marks an unmeasured bit; the unpacker gives nothing rather than guessing it.
    unmeasured.replace(150, 1, 1, '?');
    std::string flipped = valid;
    // One flipped bit at position 20 is enough to break codeword validation.
    flipped.replace(20, 1, 1, valid[20] == '0' ? '1' : '0');
    // Besides the two corruptions, a codeword one bit short and one bit long are also refused.
    for (const std::string& codeword : {unmeasured, flipped, valid.substr(1), valid + "0"})
        EXPECT_FALSE(FT8MessageUnpacker::unpack(codeword));
    // The payload entry refuses 76 and 78 bits, and a 77-bit payload ending in '?', giving nullopt
    // rather than an invalidPayload status.
    for (const std::string& payload : {v.bits77.substr(1), v.bits77 + "0", v.bits77.substr(1) + "?"})
        EXPECT_FALSE(FT8MessageUnpacker::unpackValidatedPayload(payload));
}

// Walks the 28-bit call field from its lowest value. The tokens DE, QRZ and CQ sit at 0 to 2, and
// "CQ 000" to "CQ 999" at 3 to 1002. CQ with one to four letters follows, where the part above
// 1003 is base 27 with blank as 0 and A to Z as 1 to 26. So 1004 is "A", 1003 + 4*27 + 24 is "DX",
// and 532443 = 1003 + 531440 is "ZZZZ", the largest four-letter value.
TEST(FT8MessageUnpackerTest, CallFieldRanges)
{
    using Call = FT8StandardMessage::Call;
    // Values 2063592 to 6257895 decode as unsupported, and values from 6257896 are standard
    // callsigns. 6257896 + 37*36*10*27^3 - 1 = 2^28 - 1 is "ZZ9ZZZ", so the callsign range ends
    // exactly at the top of the field. A callsign with a blank in the fourth place or before a
    // letter is invalid, while "K1AB" with a trailing blank decodes; for CQ letters even a
    // trailing blank, as in 1003 + 27, is invalid.
    const struct {
        std::uint32_t value;
        // The flag passed to Call::decoded is true for the callsign rows and false for the token
        // rows.
        Call call;
    } cases[] = {
        {0, Call::decoded("DE", false)},
        {1, Call::decoded("QRZ", false)},
        {2, Call::decoded("CQ", false)},
        {3, Call::decoded("CQ 000", false)},
        {1002, Call::decoded("CQ 999", false)},
        {1003, Call::invalid()},
        {1004, Call::decoded("CQ A", false)},
        {1003 + 4 * 27 + 24, Call::decoded("CQ DX", false)},
        {1003 + 27, Call::invalid()},              // "A" and a trailing blank
        {1003 + 1 * 27 * 27 + 2, Call::invalid()}, // "A B"
        {532443, Call::decoded("CQ ZZZZ", false)},
        {532444, Call::invalid()},
        {2063591, Call::invalid()},
        {2063592, Call::unsupported()},
        {6257895, Call::unsupported()},
        {6257896, Call::invalid()}, // no letter in the first two places
        {k1abc, Call::decoded("K1ABC", true)},
        {standardCallValue("2E0ABC"), Call::decoded("2E0ABC", true)},
        {standardCallValue("K1"), Call::invalid()},    // blank fourth character
        {standardCallValue("K1A B"), Call::invalid()}, // blank before a letter
        {standardCallValue("K1AB"), Call::decoded("K1AB", true)},
        {(1u << 28) - 1, Call::decoded("ZZ9ZZZ", true)},
    };
    // Streaming the value names the failing row.
    for (const auto& c : cases)
        EXPECT_EQ(FT8StandardMessage::decodeCall(c.value), c.call) << c.value;
}

TEST(FT8MessageUnpackerTest, StandardMessages)
{
    // The 15-bit field holds grids at 0 to 32399 (AA00 to RR99), refuses 32400, and from 32401
    // gives nothing, RRR, RR73 and 73. Reports start at 32405 as g15 - 32435, up to +50 at 32485.
    // They then wrap as g15 - 32435 - 101, so 32486 is -50 and 32534 is -2, and 32535 upward is
    // refused. The R flag is refused with nothing and with RR73 but prefixes reports, as in
    // "R-10". i3 1 adds "/R" and i3 2 adds "/P" to flagged calls, refused on CQ; CQ or DE as the
    // second call is refused.
    const struct {
        const char* name;
        std::string payload;
        Expected expected;
    } cases[] = {
        {"CQ with grid AA00", test::standardPayload(2, k1abc, 0), {Status::standard, "CQ K1ABC AA00"}},
        {"CQ with R and grid",
         test::standardPayload(2, k1abc, 0, true),
         {Status::standard, "CQ K1ABC R AA00"}},
        {"last grid", test::standardPayload(k1abc, w9xyz, 32399), {Status::standard, "K1ABC W9XYZ RR99"}},
        {"grid limit", test::standardPayload(k1abc, w9xyz, 32400), {Status::invalidPayload, std::nullopt}},
        {"nothing", test::standardPayload(k1abc, w9xyz, 32401), {Status::standard, "K1ABC W9XYZ"}},
        {"R and nothing",
         test::standardPayload(k1abc, w9xyz, 32401, true),
         {Status::invalidPayload, std::nullopt}},
        {"RRR", test::standardPayload(k1abc, w9xyz, 32402), {Status::standard, "K1ABC W9XYZ RRR"}},
        {"RR73", test::standardPayload(k1abc, w9xyz, 32403), {Status::standard, "K1ABC W9XYZ RR73"}},
        {"R and RR73",
         test::standardPayload(k1abc, w9xyz, 32403, true),
         {Status::invalidPayload, std::nullopt}},
        {"73", test::standardPayload(k1abc, w9xyz, 32404), {Status::standard, "K1ABC W9XYZ 73"}},
        {"lowest report", test::standardPayload(k1abc, w9xyz, 32405), {Status::standard, "K1ABC W9XYZ -30"}},
        {"zero report", test::standardPayload(k1abc, w9xyz, 32435), {Status::standard, "K1ABC W9XYZ +00"}},
        {"R report",
         test::standardPayload(k1abc, w9xyz, 32425, true),
         {Status::standard, "K1ABC W9XYZ R-10"}},
        {"R small report",
         test::standardPayload(k1abc, w9xyz, 32440, true),
         {Status::standard, "K1ABC W9XYZ R+05"}},
        {"highest direct report",
         test::standardPayload(k1abc, w9xyz, 32485),
         {Status::standard, "K1ABC W9XYZ +50"}},
        {"first wrapped report",
         test::standardPayload(k1abc, w9xyz, 32486),
         {Status::standard, "K1ABC W9XYZ -50"}},
        {"last encoded wrapped report",
         test::standardPayload(k1abc, w9xyz, 32505),
         {Status::standard, "K1ABC W9XYZ -31"}},
        {"highest report field",
         test::standardPayload(k1abc, w9xyz, 32534),
         {Status::standard, "K1ABC W9XYZ -02"}},
        {"past the reports",
         test::standardPayload(k1abc, w9xyz, 32535),
         {Status::invalidPayload, std::nullopt}},
        {"largest field", test::standardPayload(k1abc, w9xyz, 32767), {Status::invalidPayload, std::nullopt}},
        {"/R suffixes",
         test::standardPayload(k1abc, w9xyz, 32403, false, 1, true, true),
         {Status::standard, "K1ABC/R W9XYZ/R RR73"}},
        {"/P suffix",
         test::standardPayload(k1abc, w9xyz, 32403, false, 2, false, true),
         {Status::standard, "K1ABC W9XYZ/P RR73"}},
        {"suffix on CQ",
         test::standardPayload(2, k1abc, 0, false, 1, true),
         {Status::invalidPayload, std::nullopt}},
        {"hashed first call",
         test::standardPayload(hashedCall, k1abc, 0),
         {Status::unsupportedFields, std::nullopt}},
        {"hashed second call",
         test::standardPayload(k1abc, hashedCall, 0),
         {Status::unsupportedFields, std::nullopt}},
        {"CQ second", test::standardPayload(k1abc, 2, 0), {Status::invalidPayload, std::nullopt}},
        {"DE second", test::standardPayload(k1abc, 0, 0), {Status::invalidPayload, std::nullopt}},
        {"invalid call", test::standardPayload(1003, k1abc, 0), {Status::invalidPayload, std::nullopt}},
    };
    for (const auto& c : cases) {
        // The case name labels any failure reported from expectUnpacks.
        SCOPED_TRACE(c.name);
        expectUnpacks(c.payload, c.expected);
    }
}

TEST(FT8MessageUnpackerTest, NonstandardMessages)
{
    // Base-38 value of a call of up to 11 characters, as packed into the 58-bit field of an i3 = 4
    // payload.
    const std::uint64_t call = test::nonstandardCallValue("PJ4/K1ABC");
    // The payload fields are the 12-bit hash, the 58-bit call, a call-first flag, a 2-bit
    // acknowledgement and a CQ flag. A CQ payload takes neither an acknowledgement nor call-first.
    // A hash of 7 shows as "<...>", acknowledgement 2 as RR73 and 3 as 73. The last case fails
    // because 2^58 - 1 (about 2.88e17) exceeds 38^11 (about 2.39e17), so it cannot be 11 base-38
    // characters.
    const struct {
        const char* name;
        std::string payload;
        Expected expected;
    } cases[] = {
        {"CQ", test::nonstandardPayload(0, call, false, 0, true), {Status::nonstandard, "CQ PJ4/K1ABC"}},
        {"CQ with acknowledgement",
         test::nonstandardPayload(0, call, false, 2, true),
         {Status::invalidPayload, std::nullopt}},
        {"CQ with call first",
         test::nonstandardPayload(0, call, true, 0, true),
         {Status::invalidPayload, std::nullopt}},
        {"hash first, RR73",
         test::nonstandardPayload(7, call, false, 2, false),
         {Status::nonstandardUnresolvedHash, "<...> PJ4/K1ABC RR73"}},
        {"call first",
         test::nonstandardPayload(7, call, true, 0, false),
         {Status::nonstandardUnresolvedHash, "PJ4/K1ABC <...>"}},
        {"call first, 73",
         test::nonstandardPayload(7, call, true, 3, false),
         {Status::nonstandardUnresolvedHash, "PJ4/K1ABC <...> 73"}},
        {"inner blank",
         test::nonstandardPayload(7, test::nonstandardCallValue("AB CD"), false, 0, false),
         {Status::invalidPayload, std::nullopt}},
        {"all blank",
         test::nonstandardPayload(7, 0, false, 0, false),
         {Status::invalidPayload, std::nullopt}},
        {"beyond 11 characters",
         test::nonstandardPayload(7, (1ULL << 58) - 1, false, 0, false),
         {Status::invalidPayload, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectUnpacks(c.payload, c.expected);
    }
    // unresolvedHash12 reads the 12-bit hash from a non-CQ i3 = 4 payload; 4095 is the largest it
    // can hold.
    EXPECT_EQ(FT8NonstandardMessage::unresolvedHash12(test::nonstandardPayload(4095, call, true, 1, false)),
              4095);
    // A CQ payload gives no hash, even with 4095 in the field.
    EXPECT_FALSE(
        FT8NonstandardMessage::unresolvedHash12(test::nonstandardPayload(4095, call, false, 0, true)));
    // Neither helper reads anything from an i3 = 1 standard payload.
    EXPECT_FALSE(FT8NonstandardMessage::unresolvedHash12(test::standardPayload(k1abc, w9xyz, 0)));
    EXPECT_FALSE(FT8NonstandardMessage::completeCall(test::standardPayload(k1abc, w9xyz, 0)));
}

TEST(FT8MessageUnpackerTest, RTTYRoundupMessages)
{
    // The fields are a TU flag, two 28-bit calls, the R flag, a 3-bit report and a 13-bit
    // exchange, under i3 = 3. The report shows as 5, report + 2, 9, so 0 gives 529, 3 gives 559
    // and 7 gives 599. Exchange 1 to 7999 prints as a four-digit serial, 8001 to 8072 as "AL" to
    // "ZL", and 8073 to 8171 as "X01" to "X99". 0, 8000 and 8172 are refused. The first call may
    // be the CQ token, the second may not.
    const struct {
        const char* name;
        std::string payload;
        Expected expected;
    } cases[] = {
        {"serial",
         test::rttyPayload(false, k1abc, w9xyz, false, 0, 1),
         {Status::rtty, "K1ABC W9XYZ 529 0001"}},
        {"first label",
         test::rttyPayload(false, k1abc, w9xyz, false, 7, 8001),
         {Status::rtty, "K1ABC W9XYZ 599 AL"}},
        {"last label",
         test::rttyPayload(true, k1abc, w9xyz, true, 3, 8072),
         {Status::rtty, "TU; K1ABC W9XYZ R 559 ZL"}},
        {"first X",
         test::rttyPayload(false, k1abc, w9xyz, false, 0, 8073),
         {Status::rtty, "K1ABC W9XYZ 529 X01"}},
        {"last X",
         test::rttyPayload(false, k1abc, w9xyz, false, 0, 8171),
         {Status::rtty, "K1ABC W9XYZ 529 X99"}},
        {"token first",
         test::rttyPayload(false, 2, w9xyz, false, 0, 7999),
         {Status::rtty, "CQ W9XYZ 529 7999"}},
        {"exchange 0",
         test::rttyPayload(false, k1abc, w9xyz, false, 0, 0),
         {Status::invalidPayload, std::nullopt}},
        {"exchange 8000",
         test::rttyPayload(false, k1abc, w9xyz, false, 0, 8000),
         {Status::invalidPayload, std::nullopt}},
        {"exchange 8172",
         test::rttyPayload(false, k1abc, w9xyz, false, 0, 8172),
         {Status::invalidPayload, std::nullopt}},
        {"hashed second call",
         test::rttyPayload(false, k1abc, hashedCall, false, 0, 1),
         {Status::unsupportedFields, std::nullopt}},
        {"CQ second",
         test::rttyPayload(false, k1abc, 2, false, 0, 1),
         {Status::invalidPayload, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectUnpacks(c.payload, c.expected);
    }
}

TEST(FT8MessageUnpackerTest, FreeTextTelemetryAndTypes)
{
    const std::string zeros71(71, '0');
    // Free text reads the 71 bits as up to 13 base-42 characters. All zeros, thirteen blanks, is
    // refused, and all ones, 2^71 - 1 (about 2.36e21), lies beyond 42^13 (about 1.26e21). With n3
    // = 5 the same bits print as 18 hex digits, 72 bits, so the top bit, 2^70 = 4 * 16^17, shows
    // as a leading "4".
    const struct {
        const char* name;
        std::string payload;
        Expected expected;
    } cases[] = {
        {"inner spaces kept",
         test::typeZeroPayload(test::freeTextBits("A  B"), 0),
         {Status::freeText, "A  B"}},
        {"thirteen spaces", test::typeZeroPayload(zeros71, 0), {Status::invalidPayload, std::nullopt}},
        {"42^13 or more",
         test::typeZeroPayload(std::string(71, '1'), 0),
         {Status::invalidPayload, std::nullopt}},
        {"telemetry zero", test::typeZeroPayload(zeros71, 5), {Status::telemetry, "000000000000000000"}},
        {"telemetry bit 0 is the top bit of a 71-bit number",
         test::typeZeroPayload("1" + zeros71.substr(1), 5),
         {Status::telemetry, "400000000000000000"}},
        {"telemetry lowest bit",
         test::typeZeroPayload(zeros71.substr(1) + "1", 5),
         {Status::telemetry, "000000000000000001"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectUnpacks(c.payload, c.expected);
    }
    // Each other n3 under i3 = 0 is unsupported, with no text and the label "0." plus n3.
    for (int n3 : {1, 2, 3, 4, 6, 7}) {
        const auto result = FT8MessageUnpacker::unpackValidatedPayload(test::typeZeroPayload(zeros71, n3));
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, (FT8MessageUnpackResult{Status::unsupportedType, 0, n3, std::nullopt}));
        EXPECT_EQ(result->typeLabel(), "0." + std::to_string(n3));
    }
    // i3 5 to 7 are unsupported, n3 stays empty since only i3 = 0 carries it, and the label is the
    // bare i3.
    for (int i3 : {5, 6, 7}) {
        const auto result = FT8MessageUnpacker::unpackValidatedPayload(zeros71 + "000" + bits(i3, 3));
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, (FT8MessageUnpackResult{Status::unsupportedType, i3, std::nullopt, std::nullopt}));
        EXPECT_EQ(result->typeLabel(), std::to_string(i3));
    }
    // With i3 0 and n3 absent, typeLabel still gives "0.0".
    EXPECT_EQ((FT8MessageUnpackResult{Status::freeText, 0, std::nullopt, "X"}).typeLabel(), "0.0");
}

TEST(FT8MessageUnpackerTest, ReportCodes)
{
    // Each of the nine statuses maps to a fixed hyphenated code, so any change to the text shows
    // up here.
    const std::pair<Status, const char*> codes[] = {
        {Status::freeText, "free-text"},
        {Status::standard, "standard"},
        {Status::rtty, "rtty-roundup"},
        {Status::nonstandard, "nonstandard"},
        {Status::nonstandardUnresolvedHash, "nonstandard-unresolved-hash"},
        {Status::telemetry, "telemetry-hex"},
        {Status::unsupportedType, "unsupported-type"},
        {Status::unsupportedFields, "unsupported-fields"},
        {Status::invalidPayload, "invalid-payload"},
    };
    for (const auto& [status, code] : codes)
        EXPECT_EQ(reportCode(status), code);
}

} // namespace
} // namespace velmo
