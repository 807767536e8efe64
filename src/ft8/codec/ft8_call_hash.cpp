/*
 * Finds, within one batch of decoded candidates, the complete calls that could be behind each
 * unresolved 12-bit call hash. Candidates whose codeword still passes CRC and parity supply their
 * complete calls. These are hashed into a map from hash to distinct calls, and each unresolved
 * nonstandard message then looks up its own hash there. The map lives only for one hints call.
 */
#include "ft8/codec/ft8_call_hash.h"

#include "ft8/codec/ft8_crc14.h"
#include "ft8/codec/ft8_ldpc_parity.h"
#include "ft8/codec/ft8_nonstandard_message.h"
#include "ft8/codec/ft8_standard_message.h"
#include "ft8/protocol/ft8_protocol_tables.h"

#include <set>
#include <unordered_map>

namespace velmo
{
namespace
{

using Status = FT8MessageUnpackStatus;

// The payload of a candidate whose codeword still passes both checks.
std::optional<std::string_view> usablePayload(const FT8HashHintEntry& entry)
{
    // Both pointers must be set. The returned view points into the entry's codeword string, so it
    // is valid only while that string lives.
    if (entry.validatedCodeword == nullptr || entry.message == nullptr)
        return std::nullopt;
    const std::string_view codeword = *entry.validatedCodeword;
    const auto crc = FT8CRC14::check(codeword);
    const auto parity = FT8LDPCParity::check(codeword);
    if (!crc || crc->status != FT8CRCStatus::passed || !parity || parity->status != FT8ParityStatus::passed)
        return std::nullopt;
    return codeword.substr(0, FT8ProtocolTables::messageBits);
}

std::vector<std::string> completeCalls(std::string_view payload, const FT8MessageUnpackResult& message)
{
    switch (message.status) {
    case Status::nonstandard:
    // An unresolved message still carries one complete call of its own, so it too can supply a
    // match for other entries.
    case Status::nonstandardUnresolvedHash:
        if (auto call = FT8NonstandardMessage::completeCall(payload))
            return {*call};
        return {};
    case Status::standard:
        return FT8StandardMessage::completeCalls(payload, message.i3);
    default:
        return {};
    }
}

} // namespace

std::optional<int> FT8CallHashContext::hash12(std::string_view call)
{
    const auto& tables = FT8ProtocolTables::shared();
    if (call.empty() || call.size() > static_cast<size_t>(FT8ProtocolTables::hashCallLength))
        return std::nullopt;
    const std::string& alphabet = tables.nonstandardAlphabet;
    std::uint64_t n = 0;
    // Reads the call, padded with spaces to the fixed length, as one number in base alphabet size.
    // Calls that differ only by trailing spaces therefore hash alike.
    for (int i = 0; i < FT8ProtocolTables::hashCallLength; ++i) {
        const char c = i < static_cast<int>(call.size()) ? call[i] : ' ';
        const auto digit = alphabet.find(c);
        if (digit == std::string::npos)
            return std::nullopt;
        n = n * alphabet.size() + digit;
    }
    // The product wraps modulo 2^64 and the shift keeps its top 12 bits, so every hash lies in 0
    // to 4095.
    return static_cast<int>((n * FT8ProtocolTables::hashMultiplier) >> 52);
}

std::vector<FT8HashMatch> FT8CallHashContext::hints(const std::vector<FT8HashHintEntry>& entries)
{
    std::vector<std::optional<std::string_view>> payloads;
    for (const auto& entry : entries)
        payloads.push_back(usablePayload(entry));

    // A set per hash makes the same call decoded twice count once, so repeats are not taken for a
    // collision.
    std::unordered_map<int, std::set<std::string>> callsByHash;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!payloads[i])
            continue;
        for (const std::string& call : completeCalls(*payloads[i], *entries[i].message))
            if (const auto hash = hash12(call))
                callsByHash[*hash].insert(call);
    }

    std::vector<FT8HashMatch> matches(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // A set payload implies a non-null message, which guards the dereference.
        if (!payloads[i] || entries[i].message->status != Status::nonstandardUnresolvedHash)
            continue;
        const auto hash = FT8NonstandardMessage::unresolvedHash12(*payloads[i]);
        const auto found = hash ? callsByHash.find(*hash) : callsByHash.end();
        if (found == callsByHash.end())
            continue;
        // Exactly one distinct call gives a possible match and two or more give a collision. A
        // hash with no entry leaves the default none.
        matches[i] = found->second.size() == 1 ? FT8HashMatch::possible(*found->second.begin())
                                               : FT8HashMatch::collision();
    }
    return matches;
}

} // namespace velmo
