/*
 * Turns a validated FT8 codeword, or FT4 channel bits, into a message type and text. The FT8 path
 * rechecks the text, CRC and parity before taking the payload. The FT4 path goes through the FT4
 * validator, which unscrambles the bits. Both then reach one dispatcher that reads i3 and hands
 * the payload to the standard, RTTY, nonstandard, telemetry or free-text decoder, mapping each
 * outcome onto one shared status. reportCode and typeLabel render that status and type for
 * reports.
 */
#include "ft8/codec/ft8_message_unpacker.h"

#include "ft8/codec/ft4_codeword_validator.h"
#include "ft8/codec/ft8_crc14.h"
#include "ft8/codec/ft8_ldpc_parity.h"
#include "ft8/codec/ft8_nonstandard_message.h"
#include "ft8/codec/ft8_payload.h"
#include "ft8/codec/ft8_rtty_message.h"
#include "ft8/codec/ft8_standard_message.h"
#include "ft8/codec/ft8_telemetry_message.h"
#include "ft8/protocol/ft8_protocol_tables.h"

#include <array>
#include <cctype>

namespace velmo
{
namespace
{

using Status = FT8MessageUnpackStatus;

constexpr int freeTextBits = 71;
constexpr int freeTextCharacters = 13;

// Divides the bit array in place (most significant bit first) and returns the remainder.
int divideInPlace(std::array<int, freeTextBits>& bits, int divisor)
{
    // Long division of a base-2 number by a small divisor: each step brings down one bit and
    // overwrites it with the quotient bit. E.g. 101 (5) divided by 2 leaves 010 (2) and returns 1.
    int remainder = 0;
    for (int& bit : bits) {
        remainder = remainder * 2 + bit;
        bit = remainder >= divisor ? 1 : 0;
        if (bit)
            remainder -= divisor;
    }
    return remainder;
}

std::optional<std::string> freeText(std::string_view payload)
{
    const std::string& alphabet = FT8ProtocolTables::shared().freeTextAlphabet;
    std::array<int, freeTextBits> number;
    // The first 71 payload bits form one large number, most significant first.
    for (int i = 0; i < freeTextBits; ++i)
        number[i] = payload[i] == '1' ? 1 : 0;
    std::string text(freeTextCharacters, ' ');
    // Each division peels off the least significant character, so the text fills from its last
    // position backwards.
    for (int i = freeTextCharacters - 1; i >= 0; --i)
        text[i] = alphabet[divideInPlace(number, static_cast<int>(alphabet.size()))];
    // Any quotient left after 13 divisions means the number did not fit in 13 characters.
    for (int bit : number)
        if (bit != 0)
            return std::nullopt; // 42^13 or more
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    size_t first = 0;
    size_t end = text.size();
    while (first < end && isSpace(text[first]))
        ++first;
    while (end > first && isSpace(text[end - 1]))
        --end;
    // Text that is all whitespace yields nothing, and typeZero then reports the payload invalid.
    if (first == end)
        return std::nullopt;
    return text.substr(first, end - first);
}

FT8MessageUnpackResult result(Status status, int i3, std::optional<int> n3 = std::nullopt,
                              std::optional<std::string> text = std::nullopt)
{
    return {status, i3, n3, std::move(text)};
}

FT8MessageUnpackResult typeZero(std::string_view payload)
{
    // Type 0 has subtypes: n3 0 is free text, 5 is telemetry, and any other is unsupported. The n3
    // is kept in every result.
    const int n3 = payloadN3(payload);
    if (n3 == 0) {
        auto text = freeText(payload);
        return text ? result(Status::freeText, 0, n3, std::move(text))
                    : result(Status::invalidPayload, 0, n3);
    }
    if (n3 == 5) {
        auto text = FT8TelemetryMessage::hexadecimal(payload);
        return text ? result(Status::telemetry, 0, n3, std::move(text))
                    : result(Status::invalidPayload, 0, n3);
    }
    return result(Status::unsupportedType, 0, n3);
}

} // namespace

std::string_view reportCode(FT8MessageUnpackStatus status)
{
    switch (status) {
    case Status::freeText:
        return "free-text";
    case Status::standard:
        return "standard";
    case Status::rtty:
        return "rtty-roundup";
    case Status::nonstandard:
        return "nonstandard";
    case Status::nonstandardUnresolvedHash:
        return "nonstandard-unresolved-hash";
    case Status::telemetry:
        return "telemetry-hex";
    case Status::unsupportedType:
        return "unsupported-type";
    case Status::unsupportedFields:
        return "unsupported-fields";
    case Status::invalidPayload:
        return "invalid-payload";
    }
    // Reached only for a value outside the named enumerators.
    return "invalid-payload";
}

std::string FT8MessageUnpackResult::typeLabel() const
{
    // E.g. i3 4 gives "4", i3 0 with n3 5 gives "0.5", and i3 0 without an n3 gives "0.0".
    if (i3 != 0)
        return std::to_string(i3);
    return "0." + std::to_string(n3.value_or(0));
}

std::optional<FT8MessageUnpackResult> FT8MessageUnpacker::unpack(std::string_view validatedCodeword)
{
    // Only '0'/'1' text passes, and both checks must report passed, so a codeword whose checks are
    // merely unavailable is refused.
    if (!isBitText(validatedCodeword, FT8ProtocolTables::codewordBits))
        return std::nullopt;
    const auto crc = FT8CRC14::check(validatedCodeword);
    if (!crc || crc->status != FT8CRCStatus::passed)
        return std::nullopt;
    const auto parity = FT8LDPCParity::check(validatedCodeword);
    if (!parity || parity->status != FT8ParityStatus::passed)
        return std::nullopt;
    return unpackValidatedPayload(validatedCodeword.substr(0, ft8PayloadBits));
}

std::optional<FT8MessageUnpackResult> FT8MessageUnpacker::unpackValidatedPayload(std::string_view payload)
{
    if (!isPayload(payload))
        return std::nullopt;
    // i3 1 and 2 share the standard decoder, which receives i3 to tell them apart. 3 is RTTY, 4 is
    // nonstandard, and any other value is an unsupported type.
    const int i3 = payloadI3(payload);
    switch (i3) {
    case 0:
        return typeZero(payload);
    case 1:
    case 2: {
        const auto standard = FT8StandardMessage::unpack(payload, i3);
        switch (standard.kind) {
        case FT8StandardMessageStatus::Kind::decoded:
            return result(Status::standard, i3, std::nullopt, standard.text);
        case FT8StandardMessageStatus::Kind::unsupportedField:
            return result(Status::unsupportedFields, i3);
        case FT8StandardMessageStatus::Kind::invalidPayload:
            return result(Status::invalidPayload, i3);
        }
        // Falls through to the unsupported-type result only for a decoder kind outside the cases
        // handled above.
        break;
    }
    case 3: {
        const auto rtty = FT8RTTYMessage::unpack(payload);
        switch (rtty.kind) {
        case FT8RTTYMessageStatus::Kind::decoded:
            return result(Status::rtty, i3, std::nullopt, rtty.text);
        case FT8RTTYMessageStatus::Kind::unsupportedCall:
            return result(Status::unsupportedFields, i3);
        case FT8RTTYMessageStatus::Kind::invalidPayload:
            return result(Status::invalidPayload, i3);
        }
        break;
    }
    case 4: {
        const auto nonstandard = FT8NonstandardMessage::unpack(payload);
        switch (nonstandard.kind) {
        case FT8NonstandardMessageStatus::Kind::complete:
            return result(Status::nonstandard, i3, std::nullopt, nonstandard.text);
        case FT8NonstandardMessageStatus::Kind::unresolvedHash:
            return result(Status::nonstandardUnresolvedHash, i3, std::nullopt, nonstandard.text);
        case FT8NonstandardMessageStatus::Kind::invalidPayload:
            return result(Status::invalidPayload, i3);
        }
        break;
    }
    default:
        break;
    }
    return result(Status::unsupportedType, i3);
}

std::optional<FT8MessageUnpackResult> FT4MessageUnpacker::unpack(std::string_view rawChannelBits)
{
    const auto validation = FT4CodewordValidator::inspect(rawChannelBits);
    if (!validation || !validation->validatedSourceBits)
        return std::nullopt;
    // Here the CRC and parity were checked on the scrambled bits. The unscrambled 77 bits go
    // straight to the dispatcher without a further check.
    return FT8MessageUnpacker::unpackValidatedPayload(*validation->validatedSourceBits);
}

} // namespace velmo
