/*
 * Decodes i3 = 4 payloads, in which one call is sent in full as 58 bits and the other only as a
 * 12-bit hash. completeCall turns bits 12 to 69 into the full call text. unpack builds on it: bit
 * 70 sets which call comes first, bits 71 and 72 pick the acknowledgement, and bit 73 marks a CQ.
 * unresolvedHash12 gives bits 0 to 11 as a number.
 */
#include "ft8/codec/ft8_nonstandard_message.h"

#include "ft8/codec/ft8_payload.h"
#include "ft8/protocol/ft8_protocol_tables.h"

namespace velmo
{
namespace
{

constexpr int hashFirst = 0;
constexpr int callFirst = 12;
constexpr int callBits = 58;
constexpr int hashFirstFlagBit = 70; // set: the full call comes first
constexpr int ackFirst = 71;
constexpr int cqFlagBit = 73;
constexpr int callCharacters = 11;

bool isNonstandard(std::string_view payload)
{
    return isPayload(payload) && payloadI3(payload) == 4;
}

} // namespace

std::optional<std::string> FT8NonstandardMessage::completeCall(std::string_view payload)
{
    if (!isNonstandard(payload))
        return std::nullopt;
    const std::string& alphabet = FT8ProtocolTables::shared().nonstandardAlphabet;
    const std::uint64_t base = alphabet.size();
    // The 58-bit field is read as 11 digits in base alphabet size, filled from the last character
    // back, so the most significant digit is the first character.
    std::uint64_t n = payloadField(payload, callFirst, callBits);
    std::string call(callCharacters, ' ');
    for (int i = callCharacters - 1; i >= 0; --i) {
        call[i] = alphabet[n % base];
        n /= base;
    }
    // A remainder after 11 digits means the value does not fit in 11 characters, so the field is
    // rejected.
    if (n != 0)
        return std::nullopt;
    const auto first = call.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    // Leading and trailing blanks are padding; an all-blank call fails above and a blank left
    // inside fails below.
    call = call.substr(first, call.find_last_not_of(' ') - first + 1);
    if (call.find(' ') != std::string::npos)
        return std::nullopt;
    return call;
}

FT8NonstandardMessageStatus FT8NonstandardMessage::unpack(std::string_view payload)
{
    const auto call = completeCall(payload);
    if (!call)
        return FT8NonstandardMessageStatus::invalidPayload();
    const bool callFirstInText = payload[hashFirstFlagBit] == '1';
    const int ack = static_cast<int>(payloadField(payload, ackFirst, 2));
    if (payload[cqFlagBit] == '1') {
        // A CQ carries no hashed call and no acknowledgement, so either one being set makes the
        // payload invalid.
        if (callFirstInText || ack != 0)
            return FT8NonstandardMessageStatus::invalidPayload();
        return FT8NonstandardMessageStatus::complete("CQ " + *call);
    }
    // Indexed by the 2-bit field: bits 71 and 72 reading "10" give 2, so the text ends in " RR73".
    static const char* const acks[] = {"", " RRR", " RR73", " 73"};
    std::string text = callFirstInText ? *call + " <...>" : "<...> " + *call;
    return FT8NonstandardMessageStatus::unresolvedHash(text + acks[ack]);
}

std::optional<int> FT8NonstandardMessage::unresolvedHash12(std::string_view payload)
{
    // A CQ has no hash field to report, so it gives nothing.
    if (!isNonstandard(payload) || payload[cqFlagBit] == '1')
        return std::nullopt;
    return static_cast<int>(payloadField(payload, hashFirst, 12));
}

} // namespace velmo
