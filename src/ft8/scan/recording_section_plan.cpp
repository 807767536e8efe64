/*
 * Builds the FT8 and FT4 section plans from each protocol's constants and decides which grid
 * starts a segment search would accept. starts walks i × sectionSeconds upward and stops at the
 * first start that acceptsStart refuses.
 */
#include "ft8/scan/recording_section_plan.h"

#include "ft8/scan/ft4_recording_scan.h"
#include "ft8/scan/ft8_recording_scan.h"
#include "ft8/sync/ft4_sync_analyzer.h"
#include "ft8/sync/ft8_sync_analyzer.h"

#include <algorithm>
#include <cmath>

namespace velmo
{

RecordingSectionPlan RecordingSectionPlan::ft8()
{
    return {ft8Protocol.slotSeconds, FT8SyncSearch::maximumSegmentSeconds, FT8SyncAnalyzer::totalSeconds,
            FT8RecordingScan::maximumSegments};
}

RecordingSectionPlan RecordingSectionPlan::ft4()
{
    return {FT4RecordingScan::sectionSeconds, FT4SyncSearch::maximumSegmentSeconds,
            FT4SyncAnalyzer::totalSeconds, FT4RecordingScan::maximumSegments};
}

bool RecordingSectionPlan::acceptsStart(double startSeconds, std::int64_t frames, double sampleRate) const
{
    // Refuses non-finite or negative starts, non-positive or NaN rates, and starts past the end of
    // the file.
    if (!std::isfinite(startSeconds) || startSeconds < 0 || !(sampleRate > 0) ||
        startSeconds > static_cast<double>(frames) / sampleRate)
        return false;
    const long long first = std::llround(startSeconds * sampleRate);
    if (first < 0)
        return false;
    // The audio read is capped at maximumReadSeconds. For example, a 20 s file at 12000 Hz has
    // 240000 frames; a start of 15 gives first 180000 and at most 60000 frames, which is 5 s. That
    // start is refused whenever transmissionSeconds is longer than 5 s.
    const long long count =
        std::min<long long>(frames - first, std::llround(maximumReadSeconds * sampleRate));
    return static_cast<double>(count) / sampleRate >= transmissionSeconds;
}

std::vector<double> RecordingSectionPlan::starts(std::int64_t frames, double sampleRate) const
{
    std::vector<double> planned;
    // The reserve is sized for a full plan, although a short file stops the loop earlier.
    planned.reserve(static_cast<size_t>(maximumSections));
    for (int i = 0; i < maximumSections; ++i) {
        const double start = i * sectionSeconds;
        // Later starts leave less audio, so the first refusal ends the plan.
        if (!acceptsStart(start, frames, sampleRate))
            break;
        planned.push_back(start);
    }
    return planned;
}

} // namespace velmo
