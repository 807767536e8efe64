#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmo
{

struct FT8StandardMessageStatus {
    enum class Kind { decoded, unsupportedField, invalidPayload };
    Kind kind;
    std::string text; // decoded only

    static FT8StandardMessageStatus decoded(std::string text) { return {Kind::decoded, std::move(text)}; }
    static FT8StandardMessageStatus unsupportedField() { return {Kind::unsupportedField, {}}; }
    static FT8StandardMessageStatus invalidPayload() { return {Kind::invalidPayload, {}}; }
    bool operator==(const FT8StandardMessageStatus&) const = default;
};

// Messages of two calls and a grid, report or acknowledgement (i3 = 1, suffix "/R"; i3 = 2, suffix "/P").
struct FT8StandardMessage {
    // One 28-bit call field.
    struct Call {
        enum class Kind { decoded, unsupported, invalid };
        Kind kind;
        std::string text;                // decoded only
        bool isStandardCallsign = false; // false for the tokens and CQ forms

        static Call decoded(std::string text, bool isStandardCallsign)
        {
            return {Kind::decoded, std::move(text), isStandardCallsign};
        }
        static Call unsupported() { return {Kind::unsupported, {}, false}; }
        static Call invalid() { return {Kind::invalid, {}, false}; }
        bool operator==(const Call&) const = default;
    };

    static FT8StandardMessageStatus unpack(std::string_view payload, int type);
    // The standard callsigns of the two call fields, each with its suffix; tokens and CQ forms add nothing.
    static std::vector<std::string> completeCalls(std::string_view payload, int type);
    // A 22-bit hashed call is unsupported: this system keeps no table of heard calls.
    static Call decodeCall(std::uint32_t value);
};

} // namespace velmo
