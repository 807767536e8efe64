#pragma once

#include "ft8/batch/ft8_candidate_batch.h"
#include "ft8/scan/recording_scan_failure.h"
#include "ft8/scan/scan_cancellation.h"
#include "ft8/scan/scan_progress.h"
#include "ft8/sync/ft8_sync_search.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace velmo
{

struct FT8RecordingSegment {
    FT8SyncSearchSummary search;    // candidates narrowed to the start range when one was given
    FT8CandidateBatchSummary batch; // after the overlap pass
};

struct FT8RecordingScanResult {
    int totalSegments = 0;
    std::vector<FT8RecordingSegment> segments; // segment i starts at i × 15 s
    bool completed = false;                    // every planned section was scanned
    // Set when a section failed: the scan stopped there and kept the sections before it.
    std::optional<RecordingScanFailure> failure;

    std::vector<FT8ValidatedCandidate> readableMessages() const;
    int timingCandidateCount() const; // candidates the batches inspected
    int readFailureCount() const;
};

// Decodes a whole recording in 15-second sections from its start: per section the segment search, the
// candidate batch and the overlap pass. Synchronous: sections run side by side on the cores there are, but
// the result, the progress calls and the token check before each section are those of scanning in order.
struct FT8RecordingScan {
    static constexpr int maximumSegments = 40;

    // Throws the file's validation error, or invalidFT8Candidate for less than one transmission. A section
    // that fails ends the scan with the error in the result's `failure`.
    static FT8RecordingScanResult scan(const std::filesystem::path& url,
                                       const FT8ScanCancellation& cancellation,
                                       std::optional<StartRange> candidateStartRange,
                                       const RecordingScanProgress& progress);

    // The second pass over one segment: strong decodes beside undecoded candidates are subtracted from the
    // audio one at a time and the residual is searched and decoded again. Never throws.
    static FT8CandidateBatchSummary recoverOverlaps(const std::filesystem::path& url, double segmentStart,
                                                    const FT8SyncSearchSummary& search,
                                                    const FT8CandidateBatchSummary& initial,
                                                    const FT8ScanCancellation& cancellation,
                                                    std::optional<StartRange> candidateStartRange);
};

} // namespace velmo
