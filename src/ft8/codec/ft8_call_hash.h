#pragma once

#include "ft8/codec/ft8_message_unpacker.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace velmo
{

// An unverified, batch-local hint about the 12-bit hashed call of a nonstandard message.
struct FT8HashMatch {
    enum class Kind { possible, none, collision };
    Kind kind = Kind::none;
    std::string call; // possible only: the call as it was decoded, suffix included

    static FT8HashMatch possible(std::string call) { return {Kind::possible, std::move(call)}; }
    static FT8HashMatch none() { return {}; }
    static FT8HashMatch collision() { return {Kind::collision, {}}; }
    bool operator==(const FT8HashMatch&) const = default;
};

// One decoded candidate as the hints read it.
struct FT8HashHintEntry {
    const std::string* validatedCodeword; // null unless the decoder validated a codeword
    const FT8MessageUnpackResult* message;
};

// Relates the hashed calls of a batch to the complete calls decoded in the same batch. Nothing is kept
// between calls: a hint never outlives its batch and never changes a message text.
struct FT8CallHashContext {
    // Nothing for an empty text, more than 11 bytes, or a byte outside the hash alphabet.
    static std::optional<int> hash12(std::string_view call);

    // One hint per entry, in order.
    static std::vector<FT8HashMatch> hints(const std::vector<FT8HashHintEntry>& entries);

    // The same candidates in the same order with only `hashMatch` set. A candidate has `decode.status`,
    // `decode.validatedCodeword`, `message` and `hashMatch`.
    template <class Candidate> static std::vector<Candidate> annotate(std::vector<Candidate> candidates)
    {
        std::vector<FT8HashHintEntry> entries;
        entries.reserve(candidates.size());
        for (const Candidate& candidate : candidates) {
            using DecodeStatus = std::remove_cvref_t<decltype(candidate.decode.status)>;
            const bool validated = candidate.decode.status == DecodeStatus::validated &&
                                   candidate.decode.validatedCodeword.has_value();
            entries.push_back(
                {validated ? &*candidate.decode.validatedCodeword : nullptr, &candidate.message});
        }
        std::vector<FT8HashMatch> matches = hints(entries);
        for (size_t i = 0; i < candidates.size(); ++i)
            candidates[i].hashMatch = std::move(matches[i]);
        return candidates;
    }
};

} // namespace velmo
