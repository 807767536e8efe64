#pragma once

// The coarse grid of the FT8 and FT4 searches: every base of a frequency grid is scored at one start from
// the power spectra of the sync symbols, and the hits are offered to the kept list.

#include "ft8/audio/radix2_fft.h"
#include "ft8/sync/coarse_candidates.h"
#include "ft8/sync/sync_mode.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace velmo
{

// Grid describes the search's grid at 12,000 Hz: fftSize, symbolFrames, baseCount, baseStepHz (bases
// from 200 Hz) and coarseMinimumPower, below which a symbol counts nowhere.
template <typename Mode, typename Grid> class CoarseScorer
{
  public:
    CoarseScorer()
        : re_(Grid::fftSize), im_(Grid::fftSize), fft_(Radix2FFT::forSize(Grid::fftSize)),
          sync_(Mode::syncSymbols())
    {
        for (int b = 0; b < Grid::baseCount; ++b) {
            for (int k = 0; k < Mode::tones; ++k) {
                const double position =
                    (200 + Grid::baseStepHz * b + Mode::Analyzer::toneSpacingHz * k) * Grid::fftSize / 12000;
                const double lower = std::floor(position);
                positions_[b][k] = {static_cast<int>(lower), position - lower};
            }
        }
    }

    void score(const std::vector<float>& signal, long long start, CoarseCandidateList& kept)
    {
        constexpr int tones = Mode::tones;
        constexpr std::size_t syncCount = std::tuple_size_v<decltype(Mode::syncSymbols())>;
        const double* symbolSpectra[syncCount];
        for (std::size_t s = 0; s < syncCount; ++s)
            symbolSpectra[s] = spectrumAt(signal, start + Grid::symbolFrames * sync_[s].symbol);
        for (int b = 0; b < Grid::baseCount; ++b) {
            int counted = 0;
            double score = 0;
            for (std::size_t s = 0; s < syncCount; ++s) {
                const double* power = symbolSpectra[s];
                double p[tones], sum = 0, largest = 0;
                for (int k = 0; k < tones; ++k) {
                    const BinPosition& at = positions_[b][k];
                    p[k] = (1 - at.fraction) * power[at.lower] + at.fraction * power[at.lower + 1];
                    sum += p[k];
                    largest = std::max(largest, p[k]);
                }
                if (largest >= Grid::coarseMinimumPower) {
                    ++counted;
                    score += p[sync_[s].expectedTone] / std::max(sum, 1e-18) - 1.0 / tones;
                }
            }
            if (counted >= 12 && score > 0)
                kept.insert({start, 200 + Grid::baseStepHz * b, score});
        }
    }

  private:
    static constexpr std::size_t binCount = Grid::fftSize / 2 + 1;

    struct BinPosition {
        int lower = 0;
        double fraction = 0;
    };

    // Power spectrum of the symbol run from frame `first`. Grid starts a whole symbol apart share runs, so
    // each run is transformed once and kept; the spectra are the same as transforming it anew. Each run has
    // a block of its own: one growing array was copied and cleared over and over as it grew.
    const double* spectrumAt(const std::vector<float>& signal, long long first)
    {
        auto [slot, added] = spectra_.try_emplace(first);
        if (added) {
            const float* run = signal.data() + first;
            for (std::size_t m = 0; m < Grid::fftSize; ++m) {
                re_[m] = m < static_cast<std::size_t>(Grid::symbolFrames) ? static_cast<double>(run[m]) : 0.0;
                im_[m] = 0;
            }
            fft_->transform(re_, im_);
            slot->second = std::make_unique_for_overwrite<double[]>(binCount);
            double* power = slot->second.get();
            for (std::size_t m = 0; m < binCount; ++m)
                power[m] = re_[m] * re_[m] + im_[m] * im_[m];
        }
        return slot->second.get();
    }

    std::vector<double> re_, im_;
    std::unordered_map<long long, std::unique_ptr<double[]>> spectra_;
    const Radix2FFT* fft_;
    decltype(Mode::syncSymbols()) sync_;
    BinPosition positions_[Grid::baseCount][Mode::tones];
};

} // namespace velmo
