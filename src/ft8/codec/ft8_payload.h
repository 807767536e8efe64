#pragma once

#include "ft8/codec/ft8_codeword_text.h"

#include <cstdint>
#include <string_view>

namespace velmo
{

// A payload is 77 characters "0"/"1", bit 0 first; fields are read most significant bit first.
constexpr int ft8PayloadBits = 77;

inline bool isPayload(std::string_view payload)
{
    return isBitText(payload, ft8PayloadBits);
}

// Up to 64 bits starting at bit `first`; the caller has checked the payload.
inline std::uint64_t payloadField(std::string_view payload, int first, int count)
{
    std::uint64_t value = 0;
    for (int i = first; i < first + count; ++i)
        value = (value << 1) | (payload[i] == '1' ? 1u : 0u);
    return value;
}

inline int payloadI3(std::string_view payload)
{
    return static_cast<int>(payloadField(payload, 74, 3));
}

inline int payloadN3(std::string_view payload)
{
    return static_cast<int>(payloadField(payload, 71, 3));
}

} // namespace velmo
