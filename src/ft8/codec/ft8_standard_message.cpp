/*
 * Decodes i3 = 1 and i3 = 2 payloads into text. Each payload holds two 28-bit call fields, each
 * followed by a suffix bit, then an R flag and a 15-bit extra field. decodeCall sorts a call value
 * into tokens, CQ forms, an unresolvable hashed range and standard callsigns; standardCallsign
 * rebuilds the standard callsigns character by character from the shared alphabets. decodeExtra
 * sorts the extra field into a grid, a report, an acknowledgement token or nothing. unpack joins
 * the pieces and rejects combinations that are not allowed, and completeCalls reuses decodeCall to
 * list only the standard callsigns.
 */
#include "ft8/codec/ft8_standard_message.h"

#include "ft8/codec/ft8_payload.h"
#include "ft8/protocol/ft8_protocol_tables.h"

#include <cstdio>
#include <optional>

namespace velmo
{
namespace
{

using Tables = FT8ProtocolTables;

constexpr int standardCall1First = 0;
constexpr int suffix1Bit = 28;
constexpr int standardCall2First = 29;
constexpr int suffix2Bit = 57;
constexpr int standardRFlagBit = 58;
constexpr int extraFirst = 59;

struct Extra {
    enum class Kind { grid, report, token, nothing, invalid };
    Kind kind;
    std::string text;
};

// Grids come first. g is split as 18 × 18 × 10 × 10, so g = 1234 gives 'A' (1234 / 1800 = 0), then
// 'M' (12 % 18), then '3' and '4', making "AM34".
Extra decodeExtra(int g)
{
    if (g < Tables::gridCount) {
        const std::string grid{char('A' + g / 1800), char('A' + (g / 100) % 18), char('0' + (g / 10) % 10),
                               char('0' + g % 10)};
        return {Extra::Kind::grid, grid};
    }
    switch (g) {
    case Tables::extraNothing:
        return {Extra::Kind::nothing, {}};
    case Tables::extraRRR:
        return {Extra::Kind::token, "RRR"};
    case Tables::extraRR73:
        return {Extra::Kind::token, "RR73"};
    case Tables::extra73:
        return {Extra::Kind::token, "73"};
    default:
        break;
    }
    // Reports above +50 are the wrapped encoding of -50 to -31 dB: a sender's -50 must not read as +51.
    if (g >= Tables::reportFirst && g - Tables::reportBias <= 99) {
        int decibels = g - Tables::reportBias;
        if (decibels > Tables::reportHighest)
            decibels -= Tables::reportWrap;
        char report[16];
        // %+03d always writes the sign and pads to two digits, so 5 gives "+05" and -12 gives
        // "-12".
        std::snprintf(report, sizeof report, "%+03d", decibels);
        return {Extra::Kind::report, report};
    }
    return {Extra::Kind::invalid, {}};
}

// Reads m as base-27 letters, where 1 is 'A' and 26 is 'Z', taking the least significant first and
// inserting each at the front. A 0 digit or a fifth letter gives nothing; m = 28 gives "AA".
std::optional<std::string> lettersOfCQ(std::uint32_t m)
{
    std::string letters;
    for (;;) {
        if (letters.size() == 4 || m % 27 == 0)
            return std::nullopt;
        letters.insert(letters.begin(), char('@' + m % 27));
        if (m < 27)
            return letters;
        m /= 27;
    }
}

std::string trimBlanks(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool isLetter(char c)
{
    return c >= 'A' && c <= 'Z';
}

// Splits k in mixed radix from the last character back: three base-27 characters, one base-10
// digit, one base-36 character, and whatever quotient is left picks the first character.
FT8StandardMessage::Call standardCallsign(std::uint32_t k)
{
    const auto& t = Tables::shared();
    char c[6];
    for (int i = 5; i >= 3; --i) {
        c[i] = t.callSuffixAlphabet[k % 27];
        k /= 27;
    }
    c[2] = t.callDigitAlphabet[k % 10];
    k /= 10;
    c[1] = t.callSecondAlphabet[k % 36];
    k /= 36;
    c[0] = t.callFirstAlphabet[k];
    // At least one of the first two characters must be a letter.
    if (!isLetter(c[0]) && !isLetter(c[1]))
        return FT8StandardMessage::Call::invalid();
    // The fourth character must be filled, and the fifth may be blank only when the sixth is too,
    // so blanks in the tail only pad the end.
    if (c[3] == ' ' || (c[4] == ' ' && c[5] != ' '))
        return FT8StandardMessage::Call::invalid();
    return FT8StandardMessage::Call::decoded(trimBlanks(std::string(c, 6)), true);
}

const char* suffixOf(int type)
{
    return type == 1 ? "/R" : "/P";
}

} // namespace

FT8StandardMessage::Call FT8StandardMessage::decodeCall(std::uint32_t n)
{
    // The ranges are tested in ascending order, so each test relies on the ones before it having
    // ruled out smaller values.
    switch (n) {
    case Tables::callDE:
        return Call::decoded("DE", false);
    case Tables::callQRZ:
        return Call::decoded("QRZ", false);
    case Tables::callCQ:
        return Call::decoded("CQ", false);
    default:
        break;
    }
    if (n <= Tables::callCQNumberLast) {
        char text[16];
        // A numbered CQ is written with three digits, so an offset of 5 gives "CQ 005".
        std::snprintf(text, sizeof text, "CQ %03u", n - Tables::callCQNumberFirst);
        return Call::decoded(text, false);
    }
    if (n <= Tables::callCQLettersLast) {
        const auto letters = lettersOfCQ(n - Tables::callCQLettersFirst);
        return letters ? Call::decoded("CQ " + *letters, false) : Call::invalid();
    }
    // Values between the CQ letter forms and the hashed range match no form.
    if (n < Tables::callHashFirst)
        return Call::invalid();
    // A hashed call cannot be resolved here, so it is reported as unsupported rather than invalid.
    if (n < Tables::callStandardFirst)
        return Call::unsupported();
    // A 28-bit field never reaches this case, but direct callers can pass larger values, and those
    // are rejected.
    if (n >= (1u << 28))
        return Call::invalid();
    return standardCallsign(n - Tables::callStandardFirst);
}

FT8StandardMessageStatus FT8StandardMessage::unpack(std::string_view payload, int type)
{
    if (!isPayload(payload) || (type != 1 && type != 2))
        return FT8StandardMessageStatus::invalidPayload();
    Call calls[2];
    const int callFirsts[2] = {standardCall1First, standardCall2First};
    for (int i = 0; i < 2; ++i) {
        calls[i] = decodeCall(static_cast<std::uint32_t>(payloadField(payload, callFirsts[i], 28)));
        if (calls[i].kind == Call::Kind::unsupported)
            return FT8StandardMessageStatus::unsupportedField();
        if (calls[i].kind == Call::Kind::invalid)
            return FT8StandardMessageStatus::invalidPayload();
    }
    const bool suffix1 = payload[suffix1Bit] == '1';
    const bool suffix2 = payload[suffix2Bit] == '1';
    // The second call must be a standard callsign, and a suffix on the first call is allowed only
    // when that call is a standard callsign.
    if (!calls[1].isStandardCallsign || (suffix1 && !calls[0].isStandardCallsign))
        return FT8StandardMessageStatus::invalidPayload();

    // Type 1 appends "/R" and type 2 appends "/P" to each call whose suffix bit is set.
    std::string text = calls[0].text + (suffix1 ? suffixOf(type) : "") + " " + calls[1].text +
                       (suffix2 ? suffixOf(type) : "");
    const bool r = payload[standardRFlagBit] == '1';
    const Extra extra = decodeExtra(static_cast<int>(payloadField(payload, extraFirst, 15)));
    switch (extra.kind) {
    case Extra::Kind::grid:
        text += (r ? " R " : " ") + extra.text;
        break;
    case Extra::Kind::report:
        // A report joins R without a space ("R-12"), while a grid keeps one ("R AM34").
        text += (r ? " R" : " ") + extra.text;
        break;
    case Extra::Kind::token:
        // R may be used only with a grid or a report; R with a token or with nothing makes the
        // payload invalid.
        if (r)
            return FT8StandardMessageStatus::invalidPayload();
        text += " " + extra.text;
        break;
    case Extra::Kind::nothing:
        if (r)
            return FT8StandardMessageStatus::invalidPayload();
        break;
    case Extra::Kind::invalid:
        return FT8StandardMessageStatus::invalidPayload();
    }
    return FT8StandardMessageStatus::decoded(text);
}

// Failures give a shorter or empty list instead of a status: an unsupported or invalid field is
// skipped, so one call can be listed even when the other is bad.
std::vector<std::string> FT8StandardMessage::completeCalls(std::string_view payload, int type)
{
    std::vector<std::string> calls;
    if (!isPayload(payload) || (type != 1 && type != 2))
        return calls;
    const int callFirsts[2] = {standardCall1First, standardCall2First};
    const int suffixBits[2] = {suffix1Bit, suffix2Bit};
    for (int i = 0; i < 2; ++i) {
        const Call call = decodeCall(static_cast<std::uint32_t>(payloadField(payload, callFirsts[i], 28)));
        if (call.kind == Call::Kind::decoded && call.isStandardCallsign)
            calls.push_back(call.text + (payload[suffixBits[i]] == '1' ? suffixOf(type) : ""));
    }
    return calls;
}

} // namespace velmo
