#pragma once

#include "ft8/sync/ft8_sync_search.h"
#include "ft8/sync/sync_result.h"

#include <optional>
#include <span>
#include <vector>

namespace velmo
{

struct FT4SyncSearchSummary {
    double segmentStartSeconds = 0;
    double segmentDurationSeconds = 0;
    std::vector<FT4SyncResult> candidates; // strongest first; starts in file seconds, inside the segment
};

// Finds FT4 transmissions in up to 7.5 s of one channel, without padding: a transmission must lie wholly
// inside the samples.
struct FT4SyncSearch {
    static constexpr double maximumSegmentSeconds = 7.5;
    static constexpr int maximumResults = 24;

    // Absent for refused input, empty for silence; starts in seconds from the first sample, channel 1.
    static std::optional<std::vector<FT4SyncResult>>
    search(std::span<const float> samples, double sampleRate,
           std::optional<StartRange> candidateStartRange = {});
};

} // namespace velmo
