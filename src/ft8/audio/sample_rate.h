#pragma once

namespace velmo
{

// The sample rates the engine and live receive take: 8,000 to 192,000 Hz. Not a number is none of them.
inline constexpr double minimumSampleRate = 8'000;
inline constexpr double maximumSampleRate = 192'000;

constexpr bool isSupportedSampleRate(double rate)
{
    return rate >= minimumSampleRate && rate <= maximumSampleRate;
}

} // namespace velmo
