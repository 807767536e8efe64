/*
 * Decides which FT4 sync candidates carry a valid codeword. For each candidate, up to
 * maximumResults, the symbol reader supplies decisions. FT4CandidateInspector validates the raw
 * bits, falls back to the LDPC decoder when they fail, and unpacks the message once a codeword
 * validates. A candidate that reads but fails is retried over a grid of timing and frequency
 * offsets until one position validates. The summary keeps validated entries in candidate order and
 * counts read failures; the path entry feeds the batch from an FT4CandidateAudio whose prefetch
 * margin is the widest timing retry.
 */
#include "ft8/batch/ft4_candidate_batch.h"

#include "ft8/batch/candidate_audio.h"
#include "ft8/sync/ft4_sync_analyzer.h"
#include "ft8/sync/ft4_sync_search.h"

#include <algorithm>
#include <array>

namespace velmo
{

namespace
{

// An eighth and a quarter of the 0.048-s symbol, earlier first; each with the frequency offsets in turn.
constexpr std::array<double, 4> timingRetrySeconds = {-0.006, 0.006, -0.012, 0.012};
constexpr std::array<double, 5> frequencyRetryHz = {0, 1.5625, -1.5625, 3.125, -3.125};
constexpr double decoderScale = 0.4;
constexpr double lowestToneHz = 200;
constexpr double highestToneHz = 4000;

// A missing validation counts as failing.
bool validates(const std::optional<FT4CodewordValidation>& validation)
{
    return validation && validation->codewordValidated();
}

std::optional<FT4CandidateInspection> attempt(const FT4SymbolReader& readSymbols,
                                              const FT4SyncResult& position)
{
    const auto decisions = readSymbols(position);
    if (!decisions)
        return std::nullopt;
    return FT4CandidateInspector::inspect(*decisions);
}

bool insideFileAndBand(double startSeconds, double baseFrequencyHz)
{
    // The top tone lies three spacings above the base and must stay below 4,000 Hz; shifted starts
    // before the file are skipped.
    return startSeconds >= 0 && baseFrequencyHz >= lowestToneHz &&
           baseFrequencyHz + 3 * FT4SyncAnalyzer::toneSpacingHz < highestToneHz;
}

// Every timing offset with every frequency offset, time outermost; the first position that validates.
std::optional<FT4ValidatedCandidate> retry(const FT4SymbolReader& readSymbols, const FT4SyncResult& candidate)
{
    for (double dt : timingRetrySeconds) {
        for (double df : frequencyRetryHz) {
            // The copy keeps every other sync field; only the start and the frequency move.
            FT4SyncResult shifted = candidate;
            shifted.startSeconds = candidate.startSeconds + dt;
            shifted.baseFrequencyHz = candidate.baseFrequencyHz + df;
            if (!insideFileAndBand(shifted.startSeconds, shifted.baseFrequencyHz))
                continue;
            auto inspection = attempt(readSymbols, shifted);
            if (inspection && validates(inspection->acceptedValidation))
                return FT4ValidatedCandidate{shifted, std::move(*inspection), dt, df};
        }
    }
    return std::nullopt;
}

} // namespace

bool FT4CandidateInspection::acceptedAfterCorrection() const
{
    // True only when the raw bits failed and a corrected codeword then validated.
    return !rawValidation.codewordValidated() && validates(acceptedValidation);
}

std::optional<FT4CandidateInspection> FT4CandidateInspector::inspect(const FT4SymbolDecisions& decisions)
{
    auto raw = FT4CodewordValidator::inspect(decisions.rawChannelBits);
    // When the validator refuses the raw bits, the batch counts the position as a read failure,
    // because attempt then gives nothing.
    if (!raw)
        return std::nullopt;
    FT4CandidateInspection inspection{decisions, *raw, std::nullopt, std::nullopt, std::nullopt};
    std::optional<std::string> checked;
    // Raw bits that validate are used as they are: the decoder is not run, and correction stays
    // empty.
    if (raw->codewordValidated()) {
        checked = decisions.rawChannelBits;
    } else {
        inspection.correction =
            FT8LDPCDecoder::decode(decisions.rawChannelBits, decisions.bitEvidenceDB, decoderScale);
        if (inspection.correction && inspection.correction->validatedCodeword)
            checked = inspection.correction->validatedCodeword;
    }
    if (checked) {
        // The decoder's codeword is checked again by the FT4 validator before any message is
        // unpacked.
        inspection.acceptedValidation = FT4CodewordValidator::inspect(*checked);
        if (validates(inspection.acceptedValidation))
            inspection.message = FT4MessageUnpacker::unpack(*checked);
    }
    return inspection;
}

std::vector<FT4ValidatedCandidate> FT4CandidateBatchSummary::readableMessages() const
{
    std::vector<FT4ValidatedCandidate> readable;
    std::copy_if(validated.begin(), validated.end(), std::back_inserter(readable),
                 [](const FT4ValidatedCandidate& c) { return c.message() && c.message()->text; });
    return readable;
}

int FT4CandidateBatchSummary::correctedCount() const
{
    return static_cast<int>(
        std::count_if(validated.begin(), validated.end(),
                      [](const FT4ValidatedCandidate& c) { return c.inspection.acceptedAfterCorrection(); }));
}

int FT4CandidateBatchSummary::refinedCount() const
{
    return static_cast<int>(std::count_if(validated.begin(), validated.end(),
                                          [](const FT4ValidatedCandidate& c) { return c.wasRefined(); }));
}

FT4CandidateBatchSummary FT4CandidateBatch::inspect(const FT4SymbolReader& readSymbols,
                                                    const std::vector<FT4SyncResult>& candidates)
{
    FT4CandidateBatchSummary summary;
    // Candidates past maximumResults are ignored, and inspectedCount reports only those inspected.
    const size_t count = std::min<size_t>(candidates.size(), FT4SyncSearch::maximumResults);
    summary.inspectedCount = static_cast<int>(count);
    for (size_t i = 0; i < count; ++i) {
        const FT4SyncResult& candidate = candidates[i];
        // A read failure at the unshifted position skips that candidate's retries entirely.
        auto first = attempt(readSymbols, candidate);
        if (!first) {
            ++summary.readFailureCount;
            continue;
        }
        if (validates(first->acceptedValidation)) {
            // Zero offsets mark a position that decoded without retry.
            summary.validated.push_back({candidate, std::move(*first), 0, 0});
            continue;
        }
        if (auto retried = retry(readSymbols, candidate))
            summary.validated.push_back(std::move(*retried));
    }
    return summary;
}

FT4CandidateBatchSummary FT4CandidateBatch::inspect(const std::filesystem::path& url,
                                                    const std::vector<FT4SyncResult>& candidates)
{
    const size_t count = std::min<size_t>(candidates.size(), FT4SyncSearch::maximumResults);
    // The largest entry of the timing offsets sets the prefetch margin, so every timing retry
    // stays within the block read ahead.
    const double widestRetry = *std::max_element(timingRetrySeconds.begin(), timingRetrySeconds.end());
    // Only the candidates that will be inspected are prefetched. The full list is passed below,
    // and inspect caps it again.
    FT4CandidateAudio audio(url, std::vector<FT4SyncResult>(candidates.begin(), candidates.begin() + count),
                            widestRetry);
    // The reader captures audio by reference, and audio lives until inspect returns.
    return inspect([&](const FT4SyncResult& position) { return audio.payloadSymbols(position); }, candidates);
}

} // namespace velmo
