/*
 * Finds FT4 transmissions in one channel in three stages. First the input is checked and resampled
 * to the analysis rate. Next a coarse score is taken at every start on a grid of startStep frames,
 * and the scores are kept in a bounded CoarseCandidateList. Finally the first kept entries are
 * refined by ft4sync::refineAll. There is no padding, unlike the FT8 search, so every start leaves
 * room for a whole transmission. FT4CoarseGrid supplies the scorer's constants, and accepted sets
 * the final thresholds before rankAndDeduplicate.
 */
#include "ft8/sync/ft4_sync_search.h"
#include "ft8/audio/sample_rate.h"

#include "ft8/protocol/digital_mode_protocol.h"
#include "ft8/sync/coarse_scorer.h"
#include "ft8/sync/ft4_sync_analyzer.h"
#include "ft8/sync/sync_dedup.h"
#include "ft8/sync/sync_refinement.h"

#include <algorithm>
#include <cmath>

namespace velmo
{
namespace
{

constexpr long long symbolFrames = ft4Protocol.samplesPerSymbol;
constexpr long long transmissionFrames = ft4Protocol.signalSamples;
// The coarse start step in frames. At most keptCoarse entries survive scoring, and only the first
// refinedCoarse of them are refined.
constexpr long long startStep = 288;
constexpr std::size_t keptCoarse = 160;
constexpr std::size_t refinedCoarse = 80;

struct FT4CoarseGrid {
    static constexpr std::size_t fftSize = 1024;
    static constexpr long long symbolFrames = velmo::symbolFrames;
    static constexpr int baseCount = 356;
    static constexpr double baseStepHz = 10.416666666666666;
    static constexpr double coarseMinimumPower = 8.2944e-6;
};

// A result needs at least 15 evaluated and 13 matching symbols and a mean advantage above 4 dB. An
// absent mean fails.
bool accepted(const FT4SyncResult& r)
{
    return r.evaluatedSymbols >= 15 && r.matchingSymbols >= 13 && r.meanExpectedAdvantageDB &&
           *r.meanExpectedAdvantageDB > 4;
}

} // namespace

std::optional<std::vector<FT4SyncResult>> FT4SyncSearch::search(std::span<const float> samples,
                                                                double sampleRate,
                                                                std::optional<StartRange> candidateStartRange)
{
    if (!isSupportedSampleRate(sampleRate))
        return std::nullopt;
    const double count = static_cast<double>(samples.size());
    // Refuses input shorter than one transmission or longer than the ceiling of 7.5 s at the given
    // rate.
    if (count / sampleRate < FT4SyncAnalyzer::totalSeconds || count > std::ceil(7.5 * sampleRate))
        return std::nullopt;
    if (!std::all_of(samples.begin(), samples.end(), [](float x) { return std::isfinite(x); }))
        return std::nullopt;
    // Samples that all lie within ±0.00001 count as silence, which gives an empty list rather than
    // a refusal.
    if (std::none_of(samples.begin(), samples.end(), [](float x) { return std::abs(x) > 0.00001f; }))
        return std::vector<FT4SyncResult>{};

    const auto signal = FT8SyncSearch::resample(samples, sampleRate, maximumSegmentSeconds);
    if (!signal || static_cast<long long>(signal->size()) < transmissionFrames)
        return std::nullopt;
    // The last start at which a whole transmission still fits in the resampled signal.
    const long long lastStart = static_cast<long long>(signal->size()) - transmissionFrames;

    std::vector<long long> starts;
    for (long long p = 0; p <= lastStart; p += startStep)
        starts.push_back(p);
    // Adds the last start when the step overshoots it, so the tail is still scored. For example,
    // lastStart 1000 gives 0, 288, 576, 864 and 1000.
    if (starts.back() != lastStart)
        starts.push_back(lastStart);

    CoarseScorer<syncmode::FT4, FT4CoarseGrid> scorer;
    CoarseCandidateList kept(startStep, 10.5, keptCoarse);
    for (long long p : starts) {
        // A bound that is not a number admits no start.
        if (candidateStartRange &&
            !(candidateStartRange->lower <= static_cast<double>(p) / analysisSampleRate &&
              static_cast<double>(p) / analysisSampleRate < candidateStartRange->upper))
            continue;
        scorer.score(*signal, p, kept);
    }

    std::vector<FT4SyncResult> found;
    const auto& coarse = kept.entries();
    // Samples are tested once here rather than in each of the nine analyses per candidate.
    const std::size_t refined =
        ft4sync::samplesAccepted(*signal, analysisSampleRate) ? std::min(coarse.size(), refinedCoarse) : 0;
    // Refinement results that are absent or fail accepted are dropped.
    for (const auto& best : ft4sync::refineAll(*signal, std::span(coarse).first(refined)))
        if (best && accepted(*best))
            found.push_back(*best);
    // Refined starts are already in seconds from the first sample, so no shift is needed before
    // deduplication.
    return rankAndDeduplicate(std::move(found), ft4Protocol.symbolSeconds, 31.25, maximumResults);
}

} // namespace velmo
