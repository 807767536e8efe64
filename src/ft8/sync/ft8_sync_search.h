#pragma once

#include "ft8/sync/sync_result.h"

#include <optional>
#include <span>
#include <vector>

namespace velmo
{

// A half-open range of allowed start times, lower <= t < upper, in seconds.
struct StartRange {
    double lower = 0;
    double upper = 0;
};

// The candidates found in one segment of a file.
struct FT8SyncSearchSummary {
    double segmentStartSeconds = 0;
    double segmentDurationSeconds = 0;
    std::vector<FT8SyncResult> candidates; // strongest first; starts in file seconds
};

// Finds FT8 transmissions in up to 15 s of one channel: a coarse FFT grid over the Costas symbols, then
// Goertzel refinement of the best grid hits, acceptance thresholds and removal of near duplicates.
struct FT8SyncSearch {
    static constexpr double maximumSegmentSeconds = 15;
    static constexpr double edgePaddingSeconds = 2;
    static constexpr double tailPaddingSeconds = 1.2;
    static constexpr int maximumResults = 48;

    // Absent for refused input, empty for silence; starts in seconds from the first sample, channel 1.
    static std::optional<std::vector<FT8SyncResult>> search(std::span<const float> samples, double sampleRate,
                                                            std::optional<StartRange> startRange = {});

    // The samples at 12,000 Hz (windowed-sinc kernel); absent when empty or longer than maximumSeconds.
    static std::optional<std::vector<float>> resample(std::span<const float> samples, double sampleRate,
                                                      double maximumSeconds = 15);
};

} // namespace velmo
