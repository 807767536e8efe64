#include "ft8/sync/ft8_sync_search.h"

#include "ft8/audio/radix2_fft.h"
#include "ft8/sync/coarse_candidates.h"
#include "ft8/sync/ft8_sync_analyzer.h"
#include "ft8/sync/sync_dedup.h"
#include "ft8/sync/sync_refinement.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace velmo
{
namespace
{

constexpr long long symbolFrames = 1920;
constexpr long long transmissionFrames = 79 * symbolFrames;
constexpr long long edgeFrames = 24000;
constexpr long long tailFrames = 14400;
constexpr long long startStep = 480;
constexpr std::size_t fftSize = 2048;
constexpr std::size_t binCount = fftSize / 2 + 1;
constexpr int baseCount = 601;
constexpr double coarseMinimumPower = 9.216e-5;
constexpr std::size_t keptCoarse = 320;
constexpr std::size_t refinedCoarse = 160;

struct BinPosition {
    int lower = 0;
    double fraction = 0;
};

bool accepted(const FT8SyncResult& r)
{
    return r.evaluatedSymbols >= 12 && r.matchingSymbols >= 10 && r.meanExpectedAdvantageDB &&
           *r.meanExpectedAdvantageDB > 0;
}

// Scores every base of the grid at one start from the 21 Costas symbol spectra and offers the hits.
class CoarseScorer
{
  public:
    CoarseScorer() : re_(fftSize), im_(fftSize), fft_(Radix2FFT::forSize(fftSize))
    {
        for (int b = 0; b < baseCount; ++b) {
            for (int j = 0; j < 8; ++j) {
                const double position = (200 + 6.25 * b + 6.25 * j) * 2048 / 12000;
                const double lower = std::floor(position);
                positions_[b][j] = {static_cast<int>(lower), position - lower};
            }
        }
    }

    void score(const std::vector<float>& padded, long long start, CoarseCandidateList& kept)
    {
        const auto& costas = FT8SyncAnalyzer::costasTones();
        std::size_t symbolSpectra[21];
        int symbol = 0;
        for (int block : FT8SyncAnalyzer::costasStarts())
            for (int i = 0; i < 7; ++i, ++symbol)
                symbolSpectra[symbol] = spectrumAt(padded, start + symbolFrames * (block + i));
        for (int b = 0; b < baseCount; ++b) {
            int counted = 0;
            double score = 0;
            for (int s = 0; s < 21; ++s) {
                const double* power = spectra_.data() + symbolSpectra[s];
                double p[8], sum = 0, largest = 0;
                for (int j = 0; j < 8; ++j) {
                    const BinPosition& at = positions_[b][j];
                    p[j] = (1 - at.fraction) * power[at.lower] + at.fraction * power[at.lower + 1];
                    sum += p[j];
                    largest = std::max(largest, p[j]);
                }
                if (largest >= coarseMinimumPower) {
                    ++counted;
                    score += p[costas[s % 7]] / std::max(sum, 1e-18) - 0.125;
                }
            }
            if (counted >= 12 && score > 0)
                kept.insert({start, 200 + 6.25 * b, score});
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
    BinPosition positions_[baseCount][8];
};

} // namespace

std::optional<std::vector<FT8SyncResult>>
FT8SyncSearch::search(std::span<const float> samples, double sampleRate, std::optional<StartRange> startRange)
{
    if (!std::isfinite(sampleRate) || sampleRate < 8000 || sampleRate > 192000)
        return std::nullopt;
    const double count = static_cast<double>(samples.size());
    if (count / sampleRate < FT8SyncAnalyzer::totalSeconds || count > std::ceil(15 * sampleRate))
        return std::nullopt;
    if (startRange && (!std::isfinite(startRange->lower) || !std::isfinite(startRange->upper)))
        return std::nullopt;
    if (!std::all_of(samples.begin(), samples.end(), [](float x) { return std::isfinite(x); }))
        return std::nullopt;
    if (std::none_of(samples.begin(), samples.end(), [](float x) { return std::abs(x) > 0.00001f; }))
        return std::vector<FT8SyncResult>{};

    const auto resampled = resample(samples, sampleRate, maximumSegmentSeconds);
    if (!resampled || static_cast<long long>(resampled->size()) < transmissionFrames)
        return std::nullopt;

    std::vector<float> padded(static_cast<std::size_t>(edgeFrames), 0.0f);
    padded.reserve(resampled->size() + edgeFrames + tailFrames);
    padded.insert(padded.end(), resampled->begin(), resampled->end());
    padded.resize(padded.size() + tailFrames, 0.0f);
    const long long lastStart = static_cast<long long>(padded.size()) - transmissionFrames;

    std::vector<long long> starts;
    for (long long p = 0; p <= lastStart; p += startStep)
        starts.push_back(p);
    if (starts.back() != lastStart)
        starts.push_back(lastStart);

    CoarseScorer scorer;
    CoarseCandidateList kept(startStep, 12.5, keptCoarse);
    for (long long p : starts) {
        if (startRange) {
            const double t = static_cast<double>(p) / analysisRate - edgePaddingSeconds;
            if (!(startRange->lower - 0.08 <= t && t < startRange->upper + 0.08))
                continue;
        }
        scorer.score(padded, p, kept);
    }

    // The analyser refuses a padded signal above 18.2 s, which only a rate a hair above 12,000 Hz can give.
    std::vector<FT8SyncResult> found;
    const auto& coarse = kept.entries();
    const std::size_t refined =
        ft8sync::samplesAccepted(padded, analysisRate) ? std::min(coarse.size(), refinedCoarse) : 0;
    for (std::size_t i = 0; i < refined; ++i) {
        const auto best = ft8sync::refine(padded, static_cast<double>(coarse[i].startFrame) / analysisRate,
                                          coarse[i].baseHz);
        if (!best || !accepted(*best))
            continue;
        const double start = best->startSeconds - edgePaddingSeconds;
        if (startRange && !(startRange->lower <= start && start < startRange->upper))
            continue;
        found.push_back(best->withLocation(start, 1));
    }
    return rankAndDeduplicate(std::move(found), 0.16, 25, maximumResults);
}

} // namespace velmo
