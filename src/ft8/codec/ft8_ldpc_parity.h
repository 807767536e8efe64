#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velmo
{

enum class FT8ParityStatus { unavailable, passed, failed };

// Invariant: checkedEquations + unknownEquations = 83, mismatchedEquations <= checkedEquations.
struct FT8ParityCheck {
    FT8ParityStatus status;
    int checkedEquations;
    int mismatchedEquations;
    int unknownEquations;
};

// The 83 parity equations of the (174,91) code, one per generator row. Allocation-free: it runs inside the
// LDPC loop.
struct FT8LDPCParity {
    // Row r: 91 bytes "0"/"1"; column j is codeword bit j, the row's sum is parity bit 91 + r.
    static const std::vector<std::vector<std::uint8_t>>& generatorRows();

    // Nothing unless the text is exactly 174 characters "0"/"1"/"?". A single wrong equation fails the
    // check even when others are unknown.
    static std::optional<FT8ParityCheck> check(std::string_view rawCodeword);
};

} // namespace velmo
