#include "ft8/sync/sync_refinement.h"

#include "ft8/sync/sync_mode.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velmo
{
namespace
{

constexpr double refinementRate = 12000;

// Each symbol run of a timing offset is read once for every base offset at the same time, and a tone
// frequency shared by two bases is measured once. The tallies take the powers in the analyser's order, so
// every figure is the analyser's own.
template <typename Mode>
std::optional<typename Mode::Result> refineGrid(std::span<const float> signal, double t0, double base)
{
    constexpr int T = Mode::timeOffsets.size();
    constexpr int F = Mode::frequencyOffsets.size();
    constexpr int tones = Mode::tones;
    const long long n = std::llround(Mode::Analyzer::symbolSeconds * refinementRate);
    const auto count = static_cast<long long>(signal.size());

    double bases[F];
    bool valid[T][F] = {};
    long long startFrames[T] = {};
    bool baseUsed[F] = {};
    for (int t = 0; t < T; ++t) {
        const double start = t0 + Mode::timeOffsets[t];
        startFrames[t] = std::llround(start * refinementRate);
        for (int d = 0; d < F; ++d) {
            bases[d] = base + Mode::frequencyOffsets[d];
            valid[t][d] = syncmode::positionAccepted<Mode>(signal.size(), refinementRate, start, bases[d]) &&
                          startFrames[t] >= 0 && startFrames[t] + Mode::Analyzer::symbolCount * n <= count;
            baseUsed[d] = baseUsed[d] || valid[t][d];
        }
    }

    double coefficients[F * tones];
    int toneSlot[F][tones] = {};
    int distinct = 0;
    for (int d = 0; d < F; ++d) {
        if (!baseUsed[d])
            continue;
        for (int k = 0; k < tones; ++k) {
            const double c =
                goertzel::coefficient(bases[d] + Mode::Analyzer::toneSpacingHz * k, refinementRate);
            const auto found = std::find(coefficients, coefficients + distinct, c);
            toneSlot[d][k] = static_cast<int>(found - coefficients);
            if (found == coefficients + distinct)
                coefficients[distinct++] = c;
        }
    }

    const double minimum = FT8SyncAnalyzer::minimumPower(n);
    const auto sync = Mode::syncSymbols();
    std::optional<typename Mode::Result> best;
    for (int t = 0; t < T; ++t) {
        if (std::none_of(valid[t], valid[t] + F, [](bool v) { return v; }))
            continue;
        SyncTally tallies[F];
        for (const auto& [symbol, expected] : sync) {
            double powers[F * tones];
            goertzel::powers(signal.data() + startFrames[t] + symbol * n, static_cast<std::size_t>(n),
                             coefficients, static_cast<std::size_t>(distinct), powers);
            for (int d = 0; d < F; ++d) {
                if (!valid[t][d])
                    continue;
                double p[tones];
                for (int k = 0; k < tones; ++k)
                    p[k] = powers[toneSlot[d][k]];
                tallies[d].add(p, tones, expected, minimum);
            }
        }
        for (int d = 0; d < F; ++d) {
            if (!valid[t][d])
                continue;
            typename Mode::Result result;
            result.startSeconds = t0 + Mode::timeOffsets[t];
            result.baseFrequencyHz = bases[d];
            result.channelNumber = 1;
            result.evaluatedSymbols = tallies[d].evaluated;
            result.matchingSymbols = tallies[d].matching;
            result.meanExpectedAdvantageDB = tallies[d].meanAdvantage();
            if (!best || ranksBefore(result, *best))
                best = result;
        }
    }
    return best;
}

struct FT8Grid : syncmode::FT8 {
    static constexpr std::array<double, 3> timeOffsets{-0.02, 0, 0.02};
    static constexpr std::array<double, 5> frequencyOffsets{-3.125, -1.5625, 0, 1.5625, 3.125};
};

struct FT4Grid : syncmode::FT4 {
    static constexpr std::array<double, 3> timeOffsets{-0.012, 0, 0.012};
    static constexpr std::array<double, 3> frequencyOffsets{-5.208333333, 0, 5.208333333};
};

} // namespace

std::optional<FT8SyncResult> ft8sync::refine(std::span<const float> signal, double t0, double base)
{
    return refineGrid<FT8Grid>(signal, t0, base);
}

std::optional<FT4SyncResult> ft4sync::refine(std::span<const float> signal, double t0, double base)
{
    return refineGrid<FT4Grid>(signal, t0, base);
}

} // namespace velmo
