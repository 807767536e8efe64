#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmo
{

struct FT8NonstandardMessageStatus {
    enum class Kind { complete, unresolvedHash, invalidPayload };
    Kind kind;
    std::string text; // complete and unresolvedHash only

    static FT8NonstandardMessageStatus complete(std::string text)
    {
        return {Kind::complete, std::move(text)};
    }
    static FT8NonstandardMessageStatus unresolvedHash(std::string text)
    {
        return {Kind::unresolvedHash, std::move(text)};
    }
    static FT8NonstandardMessageStatus invalidPayload() { return {Kind::invalidPayload, {}}; }
    bool operator==(const FT8NonstandardMessageStatus&) const = default;
};

// Messages with one nonstandard call sent in full and the other as a 12-bit hash (i3 = 4).
struct FT8NonstandardMessage {
    // The hashed call is written "<...>": hints about it never change the text.
    static FT8NonstandardMessageStatus unpack(std::string_view payload);
    static std::optional<std::string> completeCall(std::string_view payload);
    // The hash field of a message that is not a CQ, 0 to 4095.
    static std::optional<int> unresolvedHash12(std::string_view payload);
};

} // namespace velmo
