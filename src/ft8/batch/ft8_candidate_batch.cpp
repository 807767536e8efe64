/*
 * Decodes FT8 sync candidates into validated messages. Each candidate, up to maximumResults, is
 * read at up to five frequency offsets through CandidateSymbols, which caches each offset's
 * decisions so the later passes never read the same position twice. The first attempt uses the
 * ordinary LDPC scale at the search's own frequency. Failing that, retry tries the other offsets,
 * then a confident scale and parity reconstruction for candidates with strong sync. Accepted
 * candidates are merged so each codeword appears once per transmission time, then annotated with
 * call-hash context.
 */
#include "ft8/batch/ft8_candidate_batch.h"

#include "ft8/batch/candidate_audio.h"
#include "ft8/sync/ft8_sync_analyzer.h"
#include "ft8/sync/ft8_sync_search.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velmo
{

namespace
{

// The search's own frequency first, then a quarter and a half of the tone spacing, below first.
constexpr std::array<double, 5> attemptOffsetsHz = {0, -1.5625, 1.5625, -3.125, 3.125};
constexpr double ordinaryScale = 0.4;
constexpr double confidentScale = 1.5;
constexpr double ft8LowestToneHz = 200;
constexpr double ft8HighestToneHz = 4000;
constexpr double strongAdvantageDB = 4;
constexpr int confidentScaleMinimumMatches = 16;
constexpr int reconstructionMinimumMatches = 12;
// Two decodes of the same codeword whose starts lie within one symbol count as one transmission.
constexpr double sameTransmissionSeconds = ft8Protocol.symbolSeconds;
// A sync with no advantage ranks as -120 dB when two duplicates are compared.
constexpr double absentAdvantageDB = -120;

bool tonesFitBand(double baseFrequencyHz)
{
    // The eight tones span seven spacings above the base, and all of them must stay inside 200 to
    // 4,000 Hz.
    return baseFrequencyHz >= ft8LowestToneHz &&
           baseFrequencyHz + 7 * FT8SyncAnalyzer::toneSpacingHz < ft8HighestToneHz;
}

bool strongSync(const FT8SyncResult& candidate, int minimumMatches)
{
    // A missing advantage fails the test, however many symbols match.
    return candidate.matchingSymbols >= minimumMatches && candidate.meanExpectedAdvantageDB &&
           *candidate.meanExpectedAdvantageDB >= strongAdvantageDB;
}

// The symbols of one candidate at each offset, read at most once: the passes revisit the same positions.
class CandidateSymbols
{
  public:
    // Holds references, so both the reader and the candidate must outlive this object; in inspect
    // both do.
    CandidateSymbols(const FT8SymbolReader& read, const FT8SyncResult& candidate)
        : read_(read), candidate_(candidate)
    {
    }

    FT8SyncResult position(size_t offset) const
    {
        // Only the base frequency changes; every other sync field is kept.
        return candidate_.withBaseFrequencyHz(candidate_.baseFrequencyHz + attemptOffsetsHz[offset]);
    }

    const std::optional<FT8SymbolDecisions>& at(size_t offset)
    {
        // readDone_ is kept apart from the decisions because a failed read stores nothing, and
        // that failure must not trigger another read.
        if (!readDone_[offset]) {
            decisions_[offset] = read_(position(offset));
            readDone_[offset] = true;
        }
        return decisions_[offset];
    }

  private:
    const FT8SymbolReader& read_;
    const FT8SyncResult& candidate_;
    std::array<std::optional<FT8SymbolDecisions>, attemptOffsetsHz.size()> decisions_;
    std::array<bool, attemptOffsetsHz.size()> readDone_{};
};

enum class Pass { decoder, reconstruction };

std::optional<FT8ValidatedCandidate> attempt(CandidateSymbols& symbols, size_t offset, Pass pass,
                                             double scale)
{
    const auto& decisions = symbols.at(offset);
    if (!decisions)
        return std::nullopt;
    // Reconstruction takes no scale; the scale argument matters only to the decoder pass.
    const auto decode =
        pass == Pass::decoder
            ? FT8LDPCDecoder::decode(decisions->hardBits, decisions->bitEvidenceDB, scale)
            : FT8LDPCDecoder::reconstructFromParity(decisions->hardBits, decisions->bitEvidenceDB);
    if (!decode || !decode->validatedCodeword)
        return std::nullopt;
    // The decoder must report validated status, while reconstruction is accepted with any status
    // that carries a validated codeword.
    if (pass == Pass::decoder && decode->status != FT8LDPCDecodeStatus::validated)
        return std::nullopt;
    // A codeword that validates but does not unpack is still rejected.
    auto message = FT8MessageUnpacker::unpack(*decode->validatedCodeword);
    if (!message)
        return std::nullopt;
    FT8ValidatedCandidate found;
    found.sync = symbols.position(offset);
    found.decode = *decode;
    found.message = std::move(*message);
    found.frequencyOffsetHz = attemptOffsetsHz[offset];
    found.usedParityReconstruction = pass == Pass::reconstruction;
    return found;
}

// The retry passes after a readable first attempt failed; offsets whose tones leave the band are skipped.
std::optional<FT8ValidatedCandidate> retry(CandidateSymbols& symbols, const FT8SyncResult& candidate)
{
    const auto inBand = [&](size_t offset) { return tonesFitBand(symbols.position(offset).baseFrequencyHz); };
    // Offset 0 is skipped here because inspect already tried it at the ordinary scale.
    for (size_t offset = 1; offset < attemptOffsetsHz.size(); ++offset) {
        if (!inBand(offset))
            continue;
        if (auto found = attempt(symbols, offset, Pass::decoder, ordinaryScale))
            return found;
    }
    // At least 16 matching symbols and a 4 dB advantage earn the confident scale. Offset 0 is
    // included again because the scale now differs.
    if (strongSync(candidate, confidentScaleMinimumMatches)) {
        for (size_t offset = 0; offset < attemptOffsetsHz.size(); ++offset) {
            if (!inBand(offset))
                continue;
            if (auto found = attempt(symbols, offset, Pass::decoder, confidentScale))
                return found;
        }
    }
    // Parity reconstruction is tried last and needs only 12 matches. A candidate with 12 to 15
    // matches reaches it without the confident pass.
    if (strongSync(candidate, reconstructionMinimumMatches)) {
        for (size_t offset = 0; offset < attemptOffsetsHz.size(); ++offset) {
            if (!inBand(offset))
                continue;
            if (auto found = attempt(symbols, offset, Pass::reconstruction, 0))
                return found;
        }
    }
    return std::nullopt;
}

bool replaces(const FT8ValidatedCandidate& newer, const FT8ValidatedCandidate& kept)
{
    // More matching symbols wins; on a tie the higher advantage wins, and an exact tie keeps the
    // entry already stored.
    if (newer.sync.matchingSymbols != kept.sync.matchingSymbols)
        return newer.sync.matchingSymbols > kept.sync.matchingSymbols;
    return newer.sync.meanExpectedAdvantageDB.value_or(absentAdvantageDB) >
           kept.sync.meanExpectedAdvantageDB.value_or(absentAdvantageDB);
}

// One entry per codeword and transmission time: the first to decode keeps its place, the best sync stays.
std::vector<FT8ValidatedCandidate> mergeDuplicates(std::vector<FT8ValidatedCandidate> accepted)
{
    std::vector<FT8ValidatedCandidate> merged;
    for (auto& candidate : accepted) {
        // A linear search over the entries merged so far, bounded by maximumResults.
        auto same = std::find_if(merged.begin(), merged.end(), [&](const FT8ValidatedCandidate& kept) {
            return kept.decode.validatedCodeword == candidate.decode.validatedCodeword &&
                   std::fabs(kept.sync.startSeconds - candidate.sync.startSeconds) <= sameTransmissionSeconds;
        });
        // A better duplicate takes the old entry's slot, so order follows the first decode.
        // Example: A decodes at 0.50 s with 14 matches; B with the same codeword 0.05 s later and
        // 18 matches replaces A where A stood.
        if (same == merged.end())
            merged.push_back(std::move(candidate));
        else if (replaces(candidate, *same))
            *same = std::move(candidate);
    }
    return merged;
}

bool hasReadableText(const FT8MessageUnpackResult& message)
{
    // Every enumerator is listed; the return after the switch covers a value outside the
    // enumeration.
    switch (message.status) {
    case FT8MessageUnpackStatus::freeText:
    case FT8MessageUnpackStatus::standard:
    case FT8MessageUnpackStatus::rtty:
    case FT8MessageUnpackStatus::nonstandard:
    case FT8MessageUnpackStatus::nonstandardUnresolvedHash:
    case FT8MessageUnpackStatus::telemetry:
        return true;
    case FT8MessageUnpackStatus::unsupportedType:
    case FT8MessageUnpackStatus::unsupportedFields:
    case FT8MessageUnpackStatus::invalidPayload:
        return false;
    }
    return false;
}

} // namespace

std::vector<FT8ValidatedCandidate> FT8CandidateBatchSummary::readableMessages() const
{
    std::vector<FT8ValidatedCandidate> readable;
    std::copy_if(validated.begin(), validated.end(), std::back_inserter(readable),
                 [](const FT8ValidatedCandidate& candidate) { return hasReadableText(candidate.message); });
    return readable;
}

int FT8CandidateBatchSummary::frequencyRefinedCount() const
{
    return static_cast<int>(
        std::count_if(validated.begin(), validated.end(),
                      [](const FT8ValidatedCandidate& c) { return c.frequencyOffsetHz != 0; }));
}

int FT8CandidateBatchSummary::possibleHashMatchCount() const
{
    return static_cast<int>(
        std::count_if(validated.begin(), validated.end(), [](const FT8ValidatedCandidate& c) {
            return c.hashMatch.kind == FT8HashMatch::Kind::possible;
        }));
}

int FT8CandidateBatchSummary::hashCollisionCount() const
{
    return static_cast<int>(
        std::count_if(validated.begin(), validated.end(), [](const FT8ValidatedCandidate& c) {
            return c.hashMatch.kind == FT8HashMatch::Kind::collision;
        }));
}

FT8CandidateBatchSummary FT8CandidateBatch::inspect(const FT8SymbolReader& readSymbols,
                                                    const std::vector<FT8SyncResult>& candidates)
{
    FT8CandidateBatchSummary summary;
    const size_t count = std::min<size_t>(candidates.size(), FT8SyncSearch::maximumResults);
    summary.inspectedCount = static_cast<int>(count);
    std::vector<FT8ValidatedCandidate> accepted;
    for (size_t i = 0; i < count; ++i) {
        const FT8SyncResult& candidate = candidates[i];
        CandidateSymbols symbols(readSymbols, candidate);
        // Only a failed read at the search's own frequency counts as a read failure; such a
        // candidate gets no retries.
        if (!symbols.at(0)) {
            ++summary.readFailureCount;
            continue;
        }
        auto found = attempt(symbols, 0, Pass::decoder, ordinaryScale);
        if (!found)
            found = retry(symbols, candidate);
        if (found)
            accepted.push_back(std::move(*found));
    }
    // Duplicates are merged before hash annotation, so annotate sees one entry per transmission.
    summary.validated = FT8CallHashContext::annotate(mergeDuplicates(std::move(accepted)));
    return summary;
}

FT8CandidateBatchSummary FT8CandidateBatch::inspect(const std::filesystem::path& url,
                                                    const std::vector<FT8SyncResult>& candidates)
{
    const size_t count = std::min<size_t>(candidates.size(), FT8SyncSearch::maximumResults);
    // Only the candidates that will be inspected are prefetched.
    FT8CandidateAudio audio(url, std::vector<FT8SyncResult>(candidates.begin(), candidates.begin() + count));
    return inspect([&](const FT8SyncResult& position) { return audio.payloadSymbols(position); }, candidates);
}

FT8CandidateBatchSummary FT8CandidateBatch::inspect(WAVAudioFile file,
                                                    const std::vector<FT8SyncResult>& candidates)
{
    const size_t count = std::min<size_t>(candidates.size(), FT8SyncSearch::maximumResults);
    // The file that is already open is moved into the audio reader instead of being opened again
    // from a path.
    FT8CandidateAudio audio(std::move(file),
                            std::vector<FT8SyncResult>(candidates.begin(), candidates.begin() + count));
    return inspect([&](const FT8SyncResult& position) { return audio.payloadSymbols(position); }, candidates);
}

} // namespace velmo
