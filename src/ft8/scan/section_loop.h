#pragma once

#include "ft8/scan/recording_scan_failure.h"
#include "ft8/scan/scan_progress.h"

#include <exception>
#include <vector>

namespace velmo
{

// Scans the planned sections in order until the token is cancelled or one section fails; the sections
// finished before that are always kept, and a failure is returned beside them.
template <typename Result, typename Cancellation, typename ScanSection>
Result scanPlannedSections(const std::vector<double>& starts, const Cancellation& cancellation,
                           const RecordingScanProgress& progress, ScanSection scanSection)
{
    Result result;
    result.totalSegments = static_cast<int>(starts.size());
    result.segments.reserve(starts.size());
    for (const double start : starts) {
        if (cancellation.isCancelled())
            break;
        try {
            result.segments.push_back(scanSection(start));
        } catch (const std::exception&) {
            result.failure = RecordingScanFailure::current();
            break;
        }
        if (progress)
            progress(static_cast<int>(result.segments.size()), result.totalSegments);
    }
    result.completed = result.segments.size() == starts.size();
    return result;
}

} // namespace velmo
