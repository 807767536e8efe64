/*
 * Finds FT8 transmissions in up to 15 s of one channel. After the input checks, the signal is
 * resampled to the analysis rate. It is padded with edgeFrames zeros in front and tailFrames
 * behind, so transmissions that start before the segment or run past its end can still be scored.
 * Starts on an ft8StartStep grid are coarse-scored into a bounded list, and the first
 * ft8RefinedCoarse are refined and thresholded. Starts are then shifted back by edgePaddingSeconds
 * before the final range test and deduplication.
 */
#include "ft8/sync/ft8_sync_search.h"
#include "ft8/audio/sample_rate.h"

#include "ft8/protocol/digital_mode_protocol.h"
#include "ft8/sync/coarse_scorer.h"
#include "ft8/sync/ft8_sync_analyzer.h"
#include "ft8/sync/sync_dedup.h"
#include "ft8/sync/sync_refinement.h"

#include <algorithm>
#include <cmath>

namespace velmo
{
namespace
{

constexpr long long ft8SymbolFrames = ft8Protocol.samplesPerSymbol;
constexpr long long ft8TransmissionFrames = ft8Protocol.signalSamples;
// At 12000 Hz these are the 2 s and 1.2 s of edgePaddingSeconds and tailPaddingSeconds. Starts are
// corrected with edgePaddingSeconds, so the two must stay in step.
constexpr long long edgeFrames = 24000;
constexpr long long tailFrames = 14400;
constexpr long long ft8StartStep = 480;
constexpr std::size_t ft8KeptCoarse = 320;
constexpr std::size_t ft8RefinedCoarse = 160;

struct FT8CoarseGrid {
    static constexpr std::size_t fftSize = 2048;
    static constexpr long long symbolFrames = velmo::ft8SymbolFrames;
    static constexpr int baseCount = 601;
    static constexpr double baseStepHz = ft8Protocol.toneSpacingHz;
    static constexpr double coarseMinimumPower = 9.216e-5;
};

// A result needs at least 12 evaluated and 10 matching symbols and a mean advantage above 0 dB. An
// absent mean fails.
bool accepted(const FT8SyncResult& r)
{
    return r.evaluatedSymbols >= 12 && r.matchingSymbols >= 10 && r.meanExpectedAdvantageDB &&
           *r.meanExpectedAdvantageDB > 0;
}

} // namespace

std::optional<std::vector<FT8SyncResult>>
FT8SyncSearch::search(std::span<const float> samples, double sampleRate, std::optional<StartRange> startRange)
{
    if (!isSupportedSampleRate(sampleRate))
        return std::nullopt;
    const double count = static_cast<double>(samples.size());
    // Refuses input shorter than one transmission or longer than the ceiling of 15 s at the given
    // rate.
    if (count / sampleRate < FT8SyncAnalyzer::totalSeconds || count > std::ceil(15 * sampleRate))
        return std::nullopt;
    // Non-finite range bounds are refused here rather than simply admitting no start.
    if (startRange && (!std::isfinite(startRange->lower) || !std::isfinite(startRange->upper)))
        return std::nullopt;
    if (!std::all_of(samples.begin(), samples.end(), [](float x) { return std::isfinite(x); }))
        return std::nullopt;
    // Samples that all lie within ±0.00001 count as silence, which gives an empty list.
    if (std::none_of(samples.begin(), samples.end(), [](float x) { return std::abs(x) > 0.00001f; }))
        return std::vector<FT8SyncResult>{};

    const auto resampled = resample(samples, sampleRate, maximumSegmentSeconds);
    if (!resampled || static_cast<long long>(resampled->size()) < ft8TransmissionFrames)
        return std::nullopt;

    // Builds the layout edgeFrames zeros, then the resampled signal, then tailFrames zeros,
    // reserving the space once.
    std::vector<float> padded(static_cast<std::size_t>(edgeFrames), 0.0f);
    padded.reserve(resampled->size() + edgeFrames + tailFrames);
    padded.insert(padded.end(), resampled->begin(), resampled->end());
    padded.resize(padded.size() + tailFrames, 0.0f);
    // The last start at which a whole transmission fits in the padded signal.
    const long long lastStart = static_cast<long long>(padded.size()) - ft8TransmissionFrames;

    std::vector<long long> starts;
    for (long long p = 0; p <= lastStart; p += ft8StartStep)
        starts.push_back(p);
    // Adds the last start when the step overshoots it, so the padded tail is still scored.
    if (starts.back() != lastStart)
        starts.push_back(lastStart);

    CoarseScorer<syncmode::FT8, FT8CoarseGrid> scorer;
    CoarseCandidateList kept(ft8StartStep, 12.5, ft8KeptCoarse);
    for (long long p : starts) {
        if (startRange) {
            // t is in segment seconds once the front padding is removed. The coarse test is 0.08 s
            // looser on each side than the final one, so a hit just outside can still refine to a
            // start inside the range.
            const double t = static_cast<double>(p) / analysisSampleRate - edgePaddingSeconds;
            if (!(startRange->lower - 0.08 <= t && t < startRange->upper + 0.08))
                continue;
        }
        scorer.score(padded, p, kept);
    }

    // The analyser refuses a padded signal above 18.2 s, which only a rate a hair above 12,000 Hz can give.
    std::vector<FT8SyncResult> found;
    const auto& coarse = kept.entries();
    const std::size_t refined =
        ft8sync::samplesAccepted(padded, analysisSampleRate) ? std::min(coarse.size(), ft8RefinedCoarse) : 0;
    // When the samples are refused, refined is 0 and no entry is refined.
    for (const auto& best : ft8sync::refineAll(padded, std::span(coarse).first(refined))) {
        if (!best || !accepted(*best))
            continue;
        // Converts a padded-signal start back to seconds from the first real sample. It can be
        // negative for a transmission that begins before the segment.
        const double start = best->startSeconds - edgePaddingSeconds;
        if (startRange && !(startRange->lower <= start && start < startRange->upper))
            continue;
        // Search sees one channel, so every result is on channel 1.
        found.push_back(best->withLocation(start, 1));
    }
    // Final ranking and removal of near duplicates, with maximumResults as the limit.
    return rankAndDeduplicate(std::move(found), ft8Protocol.symbolSeconds, 25, maximumResults);
}

} // namespace velmo
