// The FT8 and FT4 checks of one typed position and the segment searches with their batch decoding.
#include "ft8/batch/ft4_candidate_batch.h"
#include "ft8/batch/ft8_candidate_batch.h"
#include "ft8/sync/sync_file_entries.h"
#include "recording/background_outcome.h"
#include "recording/digital_recording_workbench.h"
#include "recording/typed_number.h"
#include "support/background.h"

namespace velmo
{

namespace
{
const QString numericPosition = "Enter numeric start seconds and base tone hertz.";
const QString numericSegment = "Enter numeric segment start seconds.";

template <typename Search, typename Batch> struct SearchAndBatch {
    Search search;
    Batch batch;
};
} // namespace

void DigitalRecordingWorkbench::checkFT8SyncCandidate()
{
    DigitalPageState& s = state;
    const std::optional<double> start = parseTypedNumber(s.ft8CandidateStartText);
    const std::optional<double> base = parseTypedNumber(s.ft8BaseFrequencyText);
    if (!s.wavURL || s.ft8SyncInProgress || !start || !base) {
        s.ft8SyncResult.reset();
        s.ft8SyncStatus = numericPosition;
        emit changed();
        return;
    }
    const std::int64_t analysis = s.wavAnalysisGeneration;
    s.ft8SyncResult.reset();
    s.ft8SyncInProgress = true;
    s.ft8SyncStatus = "Checking 21 FT8 synchronization symbols in the local WAV…";
    const std::filesystem::path url = *s.wavURL;
    runInBackground(
        this,
        [url, start, base] {
            return captureOutcome([&] { return WAVSignalAnalyzer::ft8SyncCandidate(url, *start, *base); });
        },
        [this, analysis, start, base](BackgroundOutcome<FT8SyncResult> outcome) {
            DigitalPageState& s = state;
            if (s.wavAnalysisGeneration != analysis)
                return;
            s.ft8SyncInProgress = false;
            if (outcome.error) {
                s.ft8SyncStatus = *outcome.error;
            } else {
                s.ft8SyncResult = outcome.value;
                s.ft8SyncStatus = QString::asprintf("Checked %.2f s at %.2f Hz in %s.", *start, *base,
                                                    fileName().toUtf8().constData());
            }
            emit changed();
        });
    emit changed();
}

void DigitalRecordingWorkbench::searchFT8SyncCandidates()
{
    DigitalPageState& s = state;
    const std::optional<double> segment = parseTypedNumber(s.ft8SearchSegmentText);
    if (!s.wavURL || s.ft8SearchInProgress || !segment) {
        s.ft8SearchSummary.reset();
        s.ft8BatchSummary.reset();
        s.ft8SearchStatus = numericSegment;
        emit changed();
        return;
    }
    const std::int64_t analysis = s.wavAnalysisGeneration;
    s.ft8SearchGeneration += 1;
    const std::int64_t search = s.ft8SearchGeneration;
    clearFT8SymbolDecisions();
    s.ft8RecordingResult.reset();
    s.ft8RecordingStatus.clear();
    s.ft8ReportStatus.clear();
    s.ft8SearchSummary.reset();
    s.ft8BatchSummary.reset();
    s.ft8SearchInProgress = true;
    s.ft8SearchStatus = "Searching and checking a bounded local WAV segment…";
    const std::filesystem::path url = *s.wavURL;
    using Outcome = SearchAndBatch<FT8SyncSearchSummary, FT8CandidateBatchSummary>;
    runInBackground(
        this,
        [url, segment] {
            return captureOutcome([&] {
                FT8SyncSearchSummary summary = WAVSignalAnalyzer::searchFT8Sync(url, *segment);
                FT8CandidateBatchSummary batch = FT8CandidateBatch::inspect(url, summary.candidates);
                return Outcome{std::move(summary), std::move(batch)};
            });
        },
        [this, analysis, search](BackgroundOutcome<Outcome> outcome) {
            DigitalPageState& s = state;
            if (s.wavAnalysisGeneration != analysis || s.ft8SearchGeneration != search)
                return;
            s.ft8SearchInProgress = false;
            if (outcome.error) {
                s.ft8SearchStatus = *outcome.error;
            } else {
                const FT8SyncSearchSummary& summary = outcome.value.search;
                s.ft8SearchStatus =
                    QString::asprintf("Searched %.2f–%.2f s of %s.", summary.segmentStartSeconds,
                                      summary.segmentStartSeconds + summary.segmentDurationSeconds,
                                      fileName().toUtf8().constData());
                s.ft8SearchSummary = std::move(outcome.value.search);
                s.ft8BatchSummary = std::move(outcome.value.batch);
            }
            emit changed();
        });
    emit changed();
}

void DigitalRecordingWorkbench::checkFT4SyncCandidate()
{
    DigitalPageState& s = state;
    const std::optional<double> start = parseTypedNumber(s.ft4CandidateStartText);
    const std::optional<double> base = parseTypedNumber(s.ft4BaseFrequencyText);
    if (!s.wavURL || s.ft4SyncInProgress || !start || !base) {
        s.ft4SyncResult.reset();
        s.ft4SyncStatus = numericPosition;
        emit changed();
        return;
    }
    const std::int64_t analysis = s.wavAnalysisGeneration;
    s.ft4SyncGeneration += 1;
    const std::int64_t check = s.ft4SyncGeneration;
    s.ft4SyncResult.reset();
    s.ft4SyncInProgress = true;
    s.ft4SyncStatus = "Checking 16 FT4 synchronization symbols in the local WAV…";
    const std::filesystem::path url = *s.wavURL;
    runInBackground(
        this,
        [url, start, base] {
            return captureOutcome([&] { return WAVSignalAnalyzer::ft4SyncCandidate(url, *start, *base); });
        },
        [this, analysis, check, start, base](BackgroundOutcome<FT4SyncResult> outcome) {
            DigitalPageState& s = state;
            if (s.wavAnalysisGeneration != analysis || s.ft4SyncGeneration != check || !pageShown())
                return;
            s.ft4SyncInProgress = false;
            if (outcome.error) {
                s.ft4SyncStatus = *outcome.error;
            } else {
                s.ft4SyncResult = outcome.value;
                s.ft4SyncStatus = QString::asprintf("Checked %.2f s at %.2f Hz in %s.", *start, *base,
                                                    fileName().toUtf8().constData());
            }
            emit changed();
        });
    emit changed();
}

void DigitalRecordingWorkbench::searchFT4SyncCandidates()
{
    DigitalPageState& s = state;
    const std::optional<double> segment = parseTypedNumber(s.ft4SearchSegmentText);
    if (!s.wavURL || s.ft4SearchInProgress || !segment) {
        s.ft4SearchSummary.reset();
        s.ft4BatchSummary.reset();
        s.ft4SearchStatus = numericSegment;
        emit changed();
        return;
    }
    const std::int64_t analysis = s.wavAnalysisGeneration;
    s.ft4SearchGeneration += 1;
    const std::int64_t search = s.ft4SearchGeneration;
    s.ft4RecordingResult.reset();
    s.ft4RecordingStatus.clear();
    s.ft4ReportStatus.clear();
    s.ft4SearchSummary.reset();
    s.ft4BatchSummary.reset();
    s.ft4SearchInProgress = true;
    s.ft4SearchStatus = "Searching and checking bounded FT4 positions in the local WAV…";
    const std::filesystem::path url = *s.wavURL;
    using Outcome = SearchAndBatch<FT4SyncSearchSummary, FT4CandidateBatchSummary>;
    runInBackground(
        this,
        [url, segment] {
            return captureOutcome([&] {
                FT4SyncSearchSummary summary = WAVSignalAnalyzer::searchFT4Sync(url, *segment);
                FT4CandidateBatchSummary batch = FT4CandidateBatch::inspect(url, summary.candidates);
                return Outcome{std::move(summary), std::move(batch)};
            });
        },
        [this, analysis, search](BackgroundOutcome<Outcome> outcome) {
            DigitalPageState& s = state;
            if (s.wavAnalysisGeneration != analysis || s.ft4SearchGeneration != search || !pageShown())
                return;
            s.ft4SearchInProgress = false;
            if (outcome.error) {
                s.ft4SearchStatus = *outcome.error;
            } else {
                const FT4SyncSearchSummary& summary = outcome.value.search;
                s.ft4SearchStatus = QString::asprintf(
                    "Searched %.2f–%.2f s of %s; %d candidate(s).", summary.segmentStartSeconds,
                    summary.segmentStartSeconds + summary.segmentDurationSeconds,
                    fileName().toUtf8().constData(), static_cast<int>(summary.candidates.size()));
                s.ft4SearchSummary = std::move(outcome.value.search);
                s.ft4BatchSummary = std::move(outcome.value.batch);
            }
            emit changed();
        });
    emit changed();
}

void DigitalRecordingWorkbench::ft8CandidateTextChanged()
{
    state.ft8SyncResult.reset();
    state.ft8SyncStatus = "Candidate changed. Select Check FT8 sync pattern again.";
    clearFT8SymbolDecisions();
}

void DigitalRecordingWorkbench::ft4CandidateTextChanged()
{
    state.ft4SyncResult.reset();
    state.ft4SyncStatus = "Candidate changed. Select Check FT4 sync pattern again.";
    clearFT4SymbolDecisions();
}

void DigitalRecordingWorkbench::setFT8CandidateStartText(const QString& text)
{
    if (text == state.ft8CandidateStartText)
        return;
    state.ft8CandidateStartText = text;
    ft8CandidateTextChanged();
    emit changed();
}

void DigitalRecordingWorkbench::setFT8BaseFrequencyText(const QString& text)
{
    if (text == state.ft8BaseFrequencyText)
        return;
    state.ft8BaseFrequencyText = text;
    ft8CandidateTextChanged();
    emit changed();
}

void DigitalRecordingWorkbench::setFT8SearchSegmentText(const QString& text)
{
    DigitalPageState& s = state;
    if (text == s.ft8SearchSegmentText)
        return;
    s.ft8SearchSegmentText = text;
    s.ft8SearchGeneration += 1;
    s.ft8SearchSummary.reset();
    s.ft8BatchSummary.reset();
    s.ft8SearchStatus = "Segment changed. Select Search and decode local WAV again.";
    s.ft8SearchInProgress = false;
    clearFT8SymbolDecisions();
    emit changed();
}

void DigitalRecordingWorkbench::setFT4CandidateStartText(const QString& text)
{
    if (text == state.ft4CandidateStartText)
        return;
    state.ft4CandidateStartText = text;
    ft4CandidateTextChanged();
    emit changed();
}

void DigitalRecordingWorkbench::setFT4BaseFrequencyText(const QString& text)
{
    if (text == state.ft4BaseFrequencyText)
        return;
    state.ft4BaseFrequencyText = text;
    ft4CandidateTextChanged();
    emit changed();
}

void DigitalRecordingWorkbench::setFT4SearchSegmentText(const QString& text)
{
    DigitalPageState& s = state;
    if (text == s.ft4SearchSegmentText)
        return;
    s.ft4SearchSegmentText = text;
    s.ft4SearchGeneration += 1;
    s.ft4SearchSummary.reset();
    s.ft4BatchSummary.reset();
    s.ft4SearchStatus = "Segment changed. Select Search and decode FT4 again.";
    s.ft4SearchInProgress = false;
    clearFT4SymbolDecisions();
    emit changed();
}

void DigitalRecordingWorkbench::useFT8CandidateInManualCheck(const FT8SyncResult& candidate)
{
    setFT8CandidateStartText(QString::asprintf("%.2f", candidate.startSeconds));
    setFT8BaseFrequencyText(QString::asprintf("%.1f", candidate.baseFrequencyHz));
}

} // namespace velmo
