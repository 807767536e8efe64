#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>

namespace velmo
{

// Soft decisions of one symbol's bits from its tone powers: for each bit, the strongest tone that sends a
// 0 there against the strongest that sends a 1, in dB, clamped to +-24.
struct FT8BitEvidence {
    static constexpr double maximumMagnitudeDB = 24;
    static const std::array<std::string, 8>& grayBits(); // by tone, most significant bit first

    // Absent unless there are 8 finite, non-negative powers, the minimum is finite and positive, and the
    // strongest power reaches it.
    static std::optional<std::array<double, 3>> scores(std::span<const double> tonePowers,
                                                       double minimumPower);
};

struct FT4BitEvidence {
    static constexpr double maximumMagnitudeDB = 24;
    static const std::array<std::string, 4>& grayBits();

    static std::optional<std::array<double, 2>> scores(std::span<const double> tonePowers,
                                                       double minimumPower);
};

} // namespace velmo
