/*
 * Tests the CI-V codec: BCD frequency in both directions, typed megahertz to hertz, hex text
 * parsing, mode names, meter and transmit-status payloads, and CIVFrame's wire form, text form and
 * per-command decoded value. Parsing and decoding return std::nullopt or a message rather than a
 * value on malformed input, and each table is run row by row with the input streamed on failure.
 */
#include "cat/civ_codec.h"
#include "common/qt_printers.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

CIVBytes hex(const char* text)
{
    // Bad hex yields an empty byte list, which DecodedValueByCommand catches with its size
    // assertion.
    return CIVCodec::parseHex(QString::fromUtf8(text)).value_or(CIVBytes{});
}

TEST(CIVCodec, FrequencyReadsFiveBcdBytesLeastSignificantFirst)
{
    struct Case {
        CIVBytes payload;
        std::optional<std::int64_t> hertz;
    };
    // Row one traced: 00 40 07 14 00 read least significant first is 00 14 07 40 00, so 0014074000
    // = 14,074,000 Hz. A nibble above 9 (0A, A0) or a length other than five gives nullopt.
    const Case cases[] = {
        {{0x00, 0x40, 0x07, 0x14, 0x00}, 14'074'000},
        {{0x99, 0x99, 0x99, 0x99, 0x99}, 9'999'999'999},
        {{0x00, 0x00, 0x00, 0x00, 0x00}, 0},
        {{0x0A, 0x40, 0x07, 0x14, 0x00}, std::nullopt},
        {{0x00, 0x40, 0xA0, 0x14, 0x00}, std::nullopt},
        {{0x00, 0x40, 0x07, 0x14}, std::nullopt},
        {{0x00, 0x40, 0x07, 0x14, 0x00, 0x00}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CIVCodec::frequency(c.payload), c.hertz) << CIVCodec::hexText(c.payload).toStdString();
}

TEST(CIVCodec, FrequencyBytesRoundTripAndRefuseOutOfRange)
{
    EXPECT_EQ(CIVCodec::frequencyBytes(14'074'000), (CIVBytes{0x00, 0x40, 0x07, 0x14, 0x00}));
    EXPECT_EQ(CIVCodec::frequencyBytes(0), (CIVBytes{0, 0, 0, 0, 0}));
    EXPECT_EQ(CIVCodec::frequencyBytes(9'999'999'999), (CIVBytes{0x99, 0x99, 0x99, 0x99, 0x99}));
    // Five BCD bytes hold ten digits, so 9,999,999,999 is the largest and 10^10 is refused, as are
    // negatives.
    EXPECT_EQ(CIVCodec::frequencyBytes(10'000'000'000), std::nullopt);
    EXPECT_EQ(CIVCodec::frequencyBytes(-1), std::nullopt);
    for (const std::int64_t hertz : {1LL, 7'074'100LL, 1'234'567'890LL})
        EXPECT_EQ(CIVCodec::frequency(*CIVCodec::frequencyBytes(hertz)), hertz);
}

TEST(CIVCodec, FrequencySetFrameIsForDisplay)
{
    // 0x88 becomes the to byte, E0 the from byte, 05 the command, then the five frequency bytes; a
    // negative frequency gives no frame.
    const auto frame = CIVCodec::frequencySetFrame(0x88, 14'074'000);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->description(), "FE FE 88 E0 05 00 40 07 14 00 FD");
    EXPECT_EQ(CIVCodec::frequencySetFrame(0x88, -5), std::nullopt);
}

TEST(CIVCodec, ModeNames)
{
    // Unmapped codes print their value in upper-case hex.
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0x00, "LSB"},
        {0x01, "USB"},
        {0x02, "AM"},
        {0x03, "CW"},
        {0x05, "NFM"},
        {0x07, "CWR"},
        {0x04, "Unmapped mode 0x04"},
        {0xFF, "Unmapped mode 0xFF"},
    };
    for (const auto& [mode, name] : cases)
        EXPECT_EQ(CIVCodec::modeName(mode), name);
}

TEST(CIVCodec, MeterValueAcceptsBcdUpTo255ForTheExpectedSubcommand)
{
    // The first byte must equal the expected subcommand, then two BCD bytes read as 0000–0255: 01
    // 28 gives 128, 02 55 gives 255, 02 56 exceeds the range, 00 1A is not BCD, and a missing byte
    // fails.
    EXPECT_EQ(CIVCodec::meterValue({0x02, 0x02, 0x55}, 0x02), 255);
    EXPECT_EQ(CIVCodec::meterValue({0x15, 0x00, 0x00}, 0x15), 0);
    EXPECT_EQ(CIVCodec::meterValue({0x02, 0x01, 0x28}, 0x02), 128);
    EXPECT_EQ(CIVCodec::meterValue({0x02, 0x02, 0x56}, 0x02), std::nullopt);
    EXPECT_EQ(CIVCodec::meterValue({0x15, 0x01, 0x28}, 0x02), std::nullopt);
    EXPECT_EQ(CIVCodec::meterValue({0x02, 0x00, 0x1A}, 0x02), std::nullopt);
    EXPECT_EQ(CIVCodec::meterValue({0x02, 0x01}, 0x02), std::nullopt);
}

TEST(CIVCodec, TransmitStatusNeedsSubcommandZeroAndOneByte)
{
    // Exactly two bytes with subcommand 00; the second is returned as the code.
    EXPECT_EQ(CIVCodec::transmitStatusCode({0x00, 0x01}), 1);
    EXPECT_EQ(CIVCodec::transmitStatusCode({0x00, 0x00}), 0);
    EXPECT_EQ(CIVCodec::transmitStatusCode({0x00}), std::nullopt);
    EXPECT_EQ(CIVCodec::transmitStatusCode({0x01, 0x00}), std::nullopt);
    EXPECT_EQ(CIVCodec::transmitStatusCode({0x00, 0x00, 0x00}), std::nullopt);
}

TEST(CIVCodec, HertzFromTypedMegahertz)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> hertz;
    };
    // Surrounding white space is trimmed; a digit is needed on both sides of a point, at most six
    // decimals, no sign, comma or inner space, ASCII digits only, above zero and below 10000 MHz;
    // 0.000001 MHz is the smallest, 1 Hz.
    const Case cases[] = {
        {"14.074", 14'074'000},
        {" 7.0741 ", 7'074'100},
        {"\n7.0741\t", 7'074'100},
        {"14", 14'000'000},
        {"0014.074000", 14'074'000},
        {"9999.999999", 9'999'999'999},
        {"0.000001", 1},
        {"0", std::nullopt},
        {"0.000000", std::nullopt},
        {"14.", std::nullopt},
        {".5", std::nullopt},
        {"14,074", std::nullopt},
        {"14.0740001", std::nullopt},
        {"10000", std::nullopt},
        {"1.2.3", std::nullopt},
        {"-14.074", std::nullopt},
        {"+14.074", std::nullopt},
        {"14.07 4", std::nullopt},
        {"١٤.074", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CIVCodec::hertz(QString::fromUtf8(c.text)), c.hertz) << c.text;
}

TEST(CIVCodec, ParseHexSplitsAtWhiteSpaceAndCommas)
{
    struct Case {
        const char* text;
        std::optional<CIVBytes> bytes;
    };
    // Tokens split at any white space, including U+2003, and at commas; a token longer than two
    // hex digits fails, so FEFE fails, and text with no tokens fails.
    const Case cases[] = {
        {"FE FE E0 01 03 00 40 07 14 00 FD",
         CIVBytes{0xFE, 0xFE, 0xE0, 0x01, 0x03, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD}},
        {"fe,fe,e0,01", CIVBytes{0xFE, 0xFE, 0xE0, 0x01}},
        {"FE, FE", CIVBytes{0xFE, 0xFE}},
        {"  fe\n\tFD\u2003 ", CIVBytes{0xFE, 0xFD}},
        {"+F", CIVBytes{0x0F}},
        {"-0", CIVBytes{0x00}},
        {"-1", std::nullopt},
        {"FEFE", std::nullopt},
        {"F", std::nullopt},
        {"FE G0", std::nullopt},
        {"", std::nullopt},
        {" ,\n ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CIVCodec::parseHex(QString::fromUtf8(c.text)), c.bytes) << c.text;
}

TEST(CIVFrame, WireAndTextForms)
{
    const CIVFrame identity{0x88, 0xE0, 0x1D, {0x19}};
    // bytes() adds the FE FE preamble and FD terminator around to, from, command and payload.
    EXPECT_EQ(identity.bytes(), (CIVBytes{0xFE, 0xFE, 0x88, 0xE0, 0x1D, 0x19, 0xFD}));
    EXPECT_EQ(identity.description(), "FE FE 88 E0 1D 19 FD");
    // With an empty payload the frame is six bytes, the lower bound the decode test asserts.
    EXPECT_EQ((CIVFrame{0x88, 0xE0, 0x03, {}}).bytes().size(), 6u);
}

TEST(CIVFrame, DecodedValueByCommand)
{
    struct Case {
        const char* frame;
        const char* text;
    };
    // Known commands with a malformed payload get an invalid-payload message; a subcommand other
    // than the decoded one, or an unhandled command, gets the generic not-decoded text.
    const Case cases[] = {
        {"FE FE E0 01 03 00 40 07 14 00 FD", "14074000 Hz (14.074000 MHz)"},
        {"FE FE E0 01 03 00 40 07 14 FD", "Invalid frequency payload (expected five BCD bytes)"},
        {"FE FE E0 88 04 01 02 FD", "USB"},
        {"FE FE E0 88 04 FD", "Missing mode byte"},
        {"FE FE 88 E0 05 00 40 07 14 00 FD",
         "Set active VFO frequency payload: 14074000 Hz (frame content only; tuning not verified)"},
        {"FE FE 88 E0 05 0A FD", "Invalid set-frequency payload (expected five BCD bytes)"},
        {"FE FE E0 88 15 02 01 28 FD", "S-meter raw value 128/255 (uncalibrated)"},
        {"FE FE E0 88 15 15 02 56 FD", "Invalid voltage meter payload (expected 0000–0255 BCD)"},
        {"FE FE E0 88 15 FD", "Command payload not decoded in this build"},
        {"FE FE E0 88 15 11 00 10 FD", "Command payload not decoded in this build"},
        {"FE FE E0 88 19 00 90 FD", "Transceiver ID response; model interpretation requires verification"},
        {"FE FE E0 88 1C 00 00 FD", "Reported RX (one-shot)"},
        {"FE FE E0 88 1C 00 01 FD", "Reported TX (one-shot, code 0x01)"},
        {"FE FE E0 88 1C 00 FD", "Invalid T/RX status payload (expected subcommand 00 and one status byte)"},
        {"FE FE E0 88 1C 01 00 FD", "Command payload not decoded in this build"},
        {"FE FE E0 88 1D 19 00 90 FD", "Velmo radio ID response; model interpretation requires verification"},
        {"FE FE E0 88 1D 18 00 90 FD", "Command payload not decoded in this build"},
        {"FE FE E0 88 FA FD", "NG (command rejected)"},
        {"FE FE E0 88 FB 12 34 FD", "OK (command acknowledged)"},
        {"FE FE E0 88 07 FD", "Command payload not decoded in this build"},
    };
    for (const auto& c : cases) {
        const CIVBytes bytes = hex(c.frame);
        ASSERT_GE(bytes.size(), 6u) << c.frame;
        // Bytes 2, 3 and 4 are to, from and command; the payload is what lies between them and the
        // final FD.
        const CIVFrame frame{bytes[2], bytes[3], bytes[4], CIVBytes(bytes.begin() + 5, bytes.end() - 1)};
        EXPECT_EQ(frame.decodedValue(), QString::fromUtf8(c.text)) << c.frame;
    }
}

} // namespace
} // namespace velmo
