/*
 * Scans a whole FT8 recording section by section and totals what the kept sections found. scan
 * opens the file once to check its length and plan the start grid, then hands each start to
 * scanPlannedSections. For each section it runs the sync search, narrows the candidates to the
 * start range, decodes them as a batch and then runs the overlap pass. The result's totals walk
 * only the kept segments, so a stop or failure leaves out the later sections.
 */
#include "ft8/scan/ft8_recording_scan.h"

#include "ft8/audio/wav_audio_file.h"
#include "ft8/scan/recording_section_plan.h"
#include "ft8/scan/section_loop.h"
#include "ft8/sync/ft8_sync_analyzer.h"
#include "ft8/sync/sync_file_entries.h"

namespace velmo
{

// Appends each segment's readable messages in segment order; nothing is merged across segments
// here.
std::vector<FT8ValidatedCandidate> FT8RecordingScanResult::readableMessages() const
{
    std::vector<FT8ValidatedCandidate> readable;
    for (const FT8RecordingSegment& segment : segments) {
        std::vector<FT8ValidatedCandidate> part = segment.batch.readableMessages();
        readable.insert(readable.end(), part.begin(), part.end());
    }
    return readable;
}

// The count includes candidates inspected in the overlap pass's residuals, because each kept batch
// comes from recoverOverlaps.
int FT8RecordingScanResult::timingCandidateCount() const
{
    int count = 0;
    for (const FT8RecordingSegment& segment : segments)
        count += segment.batch.inspectedCount;
    return count;
}

int FT8RecordingScanResult::readFailureCount() const
{
    int count = 0;
    for (const FT8RecordingSegment& segment : segments)
        count += segment.batch.readFailureCount;
    return count;
}

FT8RecordingScanResult FT8RecordingScan::scan(const std::filesystem::path& url,
                                              const FT8ScanCancellation& cancellation,
                                              std::optional<StartRange> candidateStartRange,
                                              const RecordingScanProgress& progress)
{
    std::vector<double> starts;
    {
        // The file lives only in this block; the scan needs just its length and sample rate to
        // plan starts.
        const WAVAudioFile file = WAVAudioFile::openValidated(url);
        // Written as a negated comparison so that a NaN duration is also refused.
        if (!(file.durationSeconds() >= FT8SyncAnalyzer::totalSeconds))
            throw WAVAnalysisFailure(WAVAnalysisError::invalidFT8Candidate);
        starts = RecordingSectionPlan::ft8().starts(file.frames(), file.sampleRate());
    }

    return scanPlannedSections<FT8RecordingScanResult>(starts, cancellation, progress, [&](double start) {
        FT8SyncSearchSummary summary = WAVSignalAnalyzer::searchFT8Sync(url, start, candidateStartRange);
        // Checked between steps so that a quitting process drops this section instead of finishing
        // it.
        stopIfProcessEnds();
        // The search's own results are filtered again to starts in [lower, upper): lower bound
        // kept, upper excluded.
        if (candidateStartRange) {
            std::erase_if(summary.candidates, [&](const FT8SyncResult& c) {
                return !(candidateStartRange->lower <= c.startSeconds &&
                         c.startSeconds < candidateStartRange->upper);
            });
        }
        const FT8CandidateBatchSummary first = FT8CandidateBatch::inspect(url, summary.candidates);
        stopIfProcessEnds();
        // The overlap pass gets the narrowed summary, so only undecoded candidates in range can
        // make a decode an interferer.
        FT8CandidateBatchSummary batch =
            recoverOverlaps(url, start, summary, first, cancellation, candidateStartRange);
        stopIfProcessEnds();
        return FT8RecordingSegment{std::move(summary), std::move(batch)};
    });
}

} // namespace velmo
