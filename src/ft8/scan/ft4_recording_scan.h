#pragma once

#include "ft8/batch/ft4_candidate_batch.h"
#include "ft8/protocol/digital_mode_protocol.h"
#include "ft8/scan/recording_scan_failure.h"
#include "ft8/scan/scan_cancellation.h"
#include "ft8/scan/scan_progress.h"
#include "ft8/sync/ft4_sync_search.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace velmo
{

struct FT4RecordingSegment {
    FT4SyncSearchSummary search; // as the search returned it
    FT4CandidateBatchSummary batch;
};

struct FT4RecordingScanResult {
    int totalSegments = 0;
    std::vector<FT4RecordingSegment> segments; // segment i starts at i × 7.5 s
    bool completed = false;
    std::optional<RecordingScanFailure> failure;

    std::vector<FT4ValidatedCandidate> readableMessages() const;
    int timingCandidateCount() const; // sync candidates found, unlike FT8's inspected count
    int readFailureCount() const;
};

// The FT4 counterpart of FT8RecordingScan, in 7.5-second sections and without an overlap pass.
struct FT4RecordingScan {
    static constexpr double sectionSeconds = ft4Protocol.slotSeconds;
    static constexpr int maximumSegments = 80;

    // Throws the file's validation error, or invalidFT4Candidate for less than one transmission.
    static FT4RecordingScanResult scan(const std::filesystem::path& url,
                                       const FT4ScanCancellation& cancellation,
                                       std::optional<StartRange> candidateStartRange,
                                       const RecordingScanProgress& progress);
};

} // namespace velmo
