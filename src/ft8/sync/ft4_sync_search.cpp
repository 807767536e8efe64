#include "ft8/sync/ft4_sync_search.h"

#include "ft8/audio/radix2_fft.h"
#include "ft8/sync/coarse_candidates.h"
#include "ft8/sync/ft4_sync_analyzer.h"
#include "ft8/sync/sync_dedup.h"
#include "ft8/sync/sync_refinement.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace velmo
{
namespace
{

constexpr double rate = 12000;
constexpr long long symbolFrames = 576;
constexpr long long transmissionFrames = 105 * symbolFrames;
constexpr long long startStep = 288;
constexpr std::size_t fftSize = 1024;
constexpr std::size_t binCount = fftSize / 2 + 1;
constexpr int baseCount = 356;
constexpr double baseStepHz = 10.416666666666666;
constexpr double coarseMinimumPower = 8.2944e-6;
constexpr std::size_t keptCoarse = 160;
constexpr std::size_t refinedCoarse = 80;

bool accepted(const FT4SyncResult& r)
{
    return r.evaluatedSymbols >= 15 && r.matchingSymbols >= 13 && r.meanExpectedAdvantageDB &&
           *r.meanExpectedAdvantageDB > 4;
}

class CoarseScorer
{
  public:
    CoarseScorer() : re_(fftSize), im_(fftSize), fft_(Radix2FFT::forSize(fftSize))
    {
        for (int b = 0; b < baseCount; ++b)
            for (int k = 0; k < 4; ++k)
                positions_[b][k] = (200 + baseStepHz * b + FT4SyncAnalyzer::toneSpacingHz * k) * 1024 / 12000;
    }

    void score(const std::vector<float>& signal, long long start, CoarseCandidateList& kept)
    {
        const auto& starts = FT4SyncAnalyzer::syncStarts();
        std::size_t symbolSpectra[16];
        for (int block = 0; block < 4; ++block)
            for (int i = 0; i < 4; ++i)
                symbolSpectra[block * 4 + i] = spectrumAt(signal, start + symbolFrames * (starts[block] + i));
        const auto& tones = FT4SyncAnalyzer::syncTones();
        for (int b = 0; b < baseCount; ++b) {
            int counted = 0;
            double score = 0;
            for (int s = 0; s < 16; ++s) {
                const double* power = spectra_.data() + symbolSpectra[s];
                double p[4], sum = 0, largest = 0;
                for (int k = 0; k < 4; ++k) {
                    const double x = positions_[b][k];
                    const double lower = std::floor(x);
                    const double fraction = x - lower;
                    const auto bin = static_cast<std::size_t>(lower);
                    p[k] = (1 - fraction) * power[bin] + fraction * power[bin + 1];
                    sum += p[k];
                    largest = std::max(largest, p[k]);
                }
                if (largest >= coarseMinimumPower) {
                    ++counted;
                    score += p[tones[s / 4][s % 4]] / std::max(sum, 1e-18) - 0.25;
                }
            }
            if (counted >= 12 && score > 0)
                kept.insert({start, 200 + baseStepHz * b, score});
        }
    }

  private:
    // Offset in spectra_ of the power spectrum of the symbol run from frame `first`. Grid starts a whole
    // symbol apart share runs, so each run is transformed once and kept; the spectra are the same as
    // transforming it anew.
    std::size_t spectrumAt(const std::vector<float>& signal, long long first)
    {
        auto [slot, added] = slots_.try_emplace(first, spectra_.size());
        if (added) {
            const float* run = signal.data() + first;
            for (std::size_t m = 0; m < fftSize; ++m) {
                re_[m] = m < static_cast<std::size_t>(symbolFrames) ? static_cast<double>(run[m]) : 0.0;
                im_[m] = 0;
            }
            fft_->transform(re_, im_);
            spectra_.resize(spectra_.size() + binCount);
            double* power = spectra_.data() + slot->second;
            for (std::size_t m = 0; m < binCount; ++m)
                power[m] = re_[m] * re_[m] + im_[m] * im_[m];
        }
        return slot->second;
    }

    std::vector<double> re_, im_, spectra_;
    std::unordered_map<long long, std::size_t> slots_;
    const Radix2FFT* fft_;
    double positions_[baseCount][4];
};

} // namespace

std::optional<std::vector<FT4SyncResult>> FT4SyncSearch::search(std::span<const float> samples,
                                                                double sampleRate,
                                                                std::optional<StartRange> candidateStartRange)
{
    if (!std::isfinite(sampleRate) || sampleRate < 8000 || sampleRate > 192000)
        return std::nullopt;
    const double count = static_cast<double>(samples.size());
    if (count / sampleRate < FT4SyncAnalyzer::totalSeconds || count > std::ceil(7.5 * sampleRate))
        return std::nullopt;
    if (!std::all_of(samples.begin(), samples.end(), [](float x) { return std::isfinite(x); }))
        return std::nullopt;
    if (std::none_of(samples.begin(), samples.end(), [](float x) { return std::abs(x) > 0.00001f; }))
        return std::vector<FT4SyncResult>{};

    const auto signal = FT8SyncSearch::resample(samples, sampleRate, maximumSegmentSeconds);
    if (!signal || static_cast<long long>(signal->size()) < transmissionFrames)
        return std::nullopt;
    const long long lastStart = static_cast<long long>(signal->size()) - transmissionFrames;

    std::vector<long long> starts;
    for (long long p = 0; p <= lastStart; p += startStep)
        starts.push_back(p);
    if (starts.back() != lastStart)
        starts.push_back(lastStart);

    CoarseScorer scorer;
    CoarseCandidateList kept(startStep, 10.5, keptCoarse);
    for (long long p : starts) {
        // A bound that is not a number admits no start.
        if (candidateStartRange && !(candidateStartRange->lower <= static_cast<double>(p) / rate &&
                                     static_cast<double>(p) / rate < candidateStartRange->upper))
            continue;
        scorer.score(*signal, p, kept);
    }

    std::vector<FT4SyncResult> found;
    const auto& coarse = kept.entries();
    // Samples are tested once here rather than in each of the nine analyses per candidate.
    const std::size_t refined =
        ft4sync::samplesAccepted(*signal, rate) ? std::min(coarse.size(), refinedCoarse) : 0;
    for (std::size_t i = 0; i < refined; ++i) {
        const auto best =
            ft4sync::refine(*signal, static_cast<double>(coarse[i].startFrame) / rate, coarse[i].baseHz);
        if (best && accepted(*best))
            found.push_back(*best);
    }
    return rankAndDeduplicate(std::move(found), 0.048, 31.25, maximumResults);
}

} // namespace velmo
