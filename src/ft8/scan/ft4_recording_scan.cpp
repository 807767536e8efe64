/*
 * Scans a whole WAV recording for FT4 in planned 7.5-second sections and gathers the results. scan
 * checks the file once and plans the section starts from its frame count and rate. It then hands
 * each start to scanPlannedSections, whose callback runs a sync search and then inspects that
 * search's candidates. The result's accessors walk the collected segments in order.
 */
#include "ft8/scan/ft4_recording_scan.h"

#include "ft8/audio/wav_audio_file.h"
#include "ft8/scan/recording_section_plan.h"
#include "ft8/scan/section_loop.h"
#include "ft8/sync/ft4_sync_analyzer.h"
#include "ft8/sync/sync_file_entries.h"

namespace velmo
{

// Joins each segment's readable messages, keeping the segments in order.
std::vector<FT4ValidatedCandidate> FT4RecordingScanResult::readableMessages() const
{
    std::vector<FT4ValidatedCandidate> readable;
    for (const FT4RecordingSegment& segment : segments) {
        std::vector<FT4ValidatedCandidate> part = segment.batch.readableMessages();
        readable.insert(readable.end(), part.begin(), part.end());
    }
    return readable;
}

int FT4RecordingScanResult::timingCandidateCount() const
{
    int count = 0;
    for (const FT4RecordingSegment& segment : segments)
        count += static_cast<int>(segment.search.candidates.size());
    return count;
}

int FT4RecordingScanResult::readFailureCount() const
{
    int count = 0;
    for (const FT4RecordingSegment& segment : segments)
        count += segment.batch.readFailureCount;
    return count;
}

FT4RecordingScanResult FT4RecordingScan::scan(const std::filesystem::path& url,
                                              const FT4ScanCancellation& cancellation,
                                              std::optional<StartRange> candidateStartRange,
                                              const RecordingScanProgress& progress)
{
    std::vector<double> starts;
    {
        const WAVAudioFile file = WAVAudioFile::openValidated(url);
        // The comparison is negated so that a NaN duration is refused too.
        if (!(file.durationSeconds() >= FT4SyncAnalyzer::totalSeconds))
            throw WAVAnalysisFailure(WAVAnalysisError::invalidFT4Candidate);
        starts = RecordingSectionPlan::ft4().starts(file.frames(), file.sampleRate());
    }

    // Each section works from the path alone, because the file object above has gone out of scope.
    return scanPlannedSections<FT4RecordingScanResult>(starts, cancellation, progress, [&](double start) {
        FT4SyncSearchSummary summary = WAVSignalAnalyzer::searchFT4Sync(url, start, candidateStartRange);
        stopIfProcessEnds();
        // Only the candidates found by this section's own search are inspected.
        FT4CandidateBatchSummary batch = FT4CandidateBatch::inspect(url, summary.candidates);
        return FT4RecordingSegment{std::move(summary), std::move(batch)};
    });
}

} // namespace velmo
