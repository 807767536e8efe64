#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmo
{

enum class FT8CRCStatus { unavailable, passed, failed };

struct FT8CRCCheck {
    FT8CRCStatus status;
    std::optional<std::uint16_t> calculated;
    std::optional<std::uint16_t> received;
};

// CRC-14 over the 77 message bits of a (174,91) codeword. Allocation-free: it runs inside the LDPC loop.
struct FT8CRC14 {
    static constexpr std::uint32_t polynomial = 0x6757;
    static constexpr int messageBits = 77;
    static constexpr int checksumBits = 14;
    static constexpr int codewordBits = 174;

    // Nothing unless the text is exactly 77 characters "0"/"1".
    static std::optional<std::uint16_t> calculate(std::string_view message);
    // Nothing unless the text is exactly 174 characters "0"/"1"/"?".
    static std::optional<FT8CRCCheck> check(std::string_view rawCodeword);
};

} // namespace velmo
