#pragma once

// The coarse grid of the FT8 and FT4 searches: every base of a frequency grid is scored at one start from
// the power spectra of the sync symbols, and the hits are offered to the kept list.

#include "ft8/audio/radix2_fft.h"
#include "ft8/protocol/digital_mode_protocol.h"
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

// Grid describes the search's grid at analysisSampleRate: fftSize, symbolFrames, baseCount, baseStepHz (bases
// from 200 Hz) and coarseMinimumPower, below which a symbol counts nowhere.
template <typename Mode, typename Grid> class CoarseScorer
{
  public:
    CoarseScorer()
        : re_(Grid::fftSize), im_(Grid::fftSize), spectrum_(binCount),
          fft_(Radix2FFT::forSize(Grid::fftSize)), sync_(Mode::syncSymbols())
    {
        if constexpr (stepIsToneSpacing) {
            for (std::size_t j = 0; j < rowLength; ++j)
                rowPositions_[j] = binPosition(static_cast<int>(j), 0);
        } else {
            for (int b = 0; b < Grid::baseCount; ++b)
                for (int k = 0; k < tones; ++k)
                    positions_[b][k] = binPosition(b, k);
        }
    }

    void score(const std::vector<float>& signal, long long start, CoarseCandidateList& kept)
    {
        constexpr std::size_t syncCount = std::tuple_size_v<decltype(Mode::syncSymbols())>;
        const double* symbolPowers[syncCount];
        for (std::size_t s = 0; s < syncCount; ++s)
            symbolPowers[s] = powersAt(signal, start + Grid::symbolFrames * sync_[s].symbol);
        for (int b = 0; b < Grid::baseCount; ++b) {
            int counted = 0;
            double score = 0;
            for (std::size_t s = 0; s < syncCount; ++s) {
                double p[tones], sum = 0, largest = 0;
                for (int k = 0; k < tones; ++k) {
                    p[k] = tonePower(symbolPowers[s], b, k);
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
    static constexpr int tones = Mode::tones;
    static constexpr std::size_t binCount = Grid::fftSize / 2 + 1;
    // When the base step is the tone spacing (FT8), tone k of base b lies where tone 0 of base b + k does,
    // so each spectrum is read once into the powers at every base's tone 0; the figures are the same,
    // since both positions come from the same sum of whole multiples of an exact step.
    static constexpr bool stepIsToneSpacing = Grid::baseStepHz == Mode::Analyzer::toneSpacingHz;
    static constexpr std::size_t rowLength =
        stepIsToneSpacing ? static_cast<std::size_t>(Grid::baseCount + tones - 1) : binCount;

    struct BinPosition {
        int lower = 0;
        double fraction = 0;
    };

    static BinPosition binPosition(int base, int tone)
    {
        const double position = (200 + Grid::baseStepHz * base + Mode::Analyzer::toneSpacingHz * tone) *
                                Grid::fftSize / analysisSampleRate;
        const double lower = std::floor(position);
        return {static_cast<int>(lower), position - lower};
    }

    static double interpolated(const double* power, const BinPosition& at)
    {
        return (1 - at.fraction) * power[at.lower] + at.fraction * power[at.lower + 1];
    }

    double tonePower(const double* row, int base, int tone) const
    {
        if constexpr (stepIsToneSpacing)
            return row[base + tone];
        else
            return interpolated(row, positions_[base][tone]);
    }

    // Powers of the symbol run from frame `first`: the tone-0 powers of every base where the grid allows,
    // else the power spectrum. Grid starts a whole symbol apart share runs, so each run is transformed once
    // and kept; the figures are the same as transforming it anew. Each run has a block of its own: one
    // growing array was copied and cleared over and over as it grew.
    const double* powersAt(const std::vector<float>& signal, long long first)
    {
        auto [slot, added] = spectra_.try_emplace(first);
        if (added) {
            const float* run = signal.data() + first;
            for (std::size_t m = 0; m < Grid::fftSize; ++m) {
                re_[m] = m < static_cast<std::size_t>(Grid::symbolFrames) ? static_cast<double>(run[m]) : 0.0;
                im_[m] = 0;
            }
            fft_->transform(re_, im_);
            slot->second = std::make_unique_for_overwrite<double[]>(rowLength);
            double* row = slot->second.get();
            double* power = stepIsToneSpacing ? spectrum_.data() : row;
            for (std::size_t m = 0; m < binCount; ++m)
                power[m] = re_[m] * re_[m] + im_[m] * im_[m];
            if constexpr (stepIsToneSpacing) {
                for (std::size_t j = 0; j < rowLength; ++j)
                    row[j] = interpolated(power, rowPositions_[j]);
            }
        }
        return slot->second.get();
    }

    std::vector<double> re_, im_, spectrum_;
    std::unordered_map<long long, std::unique_ptr<double[]>> spectra_;
    const Radix2FFT* fft_;
    decltype(Mode::syncSymbols()) sync_;
    // Tone positions by base and tone, or by base alone when the rows hold every base's tone 0.
    BinPosition positions_[stepIsToneSpacing ? 1 : Grid::baseCount][tones];
    BinPosition rowPositions_[stepIsToneSpacing ? rowLength : 1];
};

} // namespace velmo
