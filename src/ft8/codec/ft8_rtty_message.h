/*
 * Result of unpacking an RTTY Roundup payload: text when decoded, or one of two failures.
 */
#pragma once

#include <string>
#include <string_view>

namespace velmo
{

struct FT8RTTYMessageStatus {
    enum class Kind { decoded, unsupportedCall, invalidPayload };
    Kind kind;
    std::string text; // decoded only

    static FT8RTTYMessageStatus decoded(std::string text) { return {Kind::decoded, std::move(text)}; }
    // A call field in the hashed range, kept apart from a malformed payload.
    static FT8RTTYMessageStatus unsupportedCall() { return {Kind::unsupportedCall, {}}; }
    static FT8RTTYMessageStatus invalidPayload() { return {Kind::invalidPayload, {}}; }
    bool operator==(const FT8RTTYMessageStatus&) const = default;
};

// RTTY Roundup contest messages (i3 = 3).
struct FT8RTTYMessage {
    static FT8RTTYMessageStatus unpack(std::string_view payload);
};

} // namespace velmo
