/*
 * Measures how well a mode's sync symbols match at one start and base frequency. Each mode struct
 * lists its sync symbols as (symbol index, expected tone) pairs in frame order. tonePowers and
 * tonePowersOfRuns compute Goertzel powers for the mode's tones at its spacing. analyze checks the
 * position, then the samples, before analyzeAcceptedSamples tallies each sync symbol's powers into
 * a result. Results always carry channel 1.
 */
#pragma once

// The analysis both sync analysers share, written once over a mode: its analyser's constants and its sync
// symbols in frame order. The refinement takes the symbols in the same order, so its tallies match.

#include "ft8/audio/sample_rate.h"
#include "ft8/sync/ft4_sync_analyzer.h"
#include "ft8/sync/ft8_sync_analyzer.h"
#include "ft8/sync/goertzel.h"
#include "ft8/sync/sync_tally.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace velmo::syncmode
{

// A sync symbol's index within the frame, and the tone expected there.
struct SyncSymbol {
    int symbol;
    int expectedTone;
};

struct FT8 {
    using Analyzer = FT8SyncAnalyzer;
    using Result = FT8SyncResult;
    static constexpr int tones = FT8SyncAnalyzer::toneCount;

    // The three Costas blocks.
    static std::array<SyncSymbol, ft8Protocol.syncSymbolCount> syncSymbols()
    {
        std::array<SyncSymbol, ft8Protocol.syncSymbolCount> out{};
        // s advances in block order, so Costas tone i of block b lands at index 7b + i.
        int s = 0;
        for (int block : FT8SyncAnalyzer::costasStarts())
            for (int i = 0; i < 7; ++i)
                out[s++] = {block + i, FT8SyncAnalyzer::costasTones()[i]};
        return out;
    }
};

struct FT4 {
    using Analyzer = FT4SyncAnalyzer;
    using Result = FT4SyncResult;
    static constexpr int tones = FT4SyncAnalyzer::toneCount;

    // The four sync blocks, each with its own pattern.
    static std::array<SyncSymbol, ft4Protocol.syncSymbolCount> syncSymbols()
    {
        std::array<SyncSymbol, ft4Protocol.syncSymbolCount> out{};
        int s = 0;
        // Index 4b + i holds symbol syncStarts()[b] + i with tone syncTones()[b][i], so each block
        // uses its own row of tones.
        for (int b = 0; b < 4; ++b)
            for (int i = 0; i < 4; ++i)
                out[s++] = {FT4SyncAnalyzer::syncStarts()[b] + i, FT4SyncAnalyzer::syncTones()[b][i]};
        return out;
    }
};

template <int Tones>
std::array<double, Tones> toneCoefficients(double baseFrequencyHz, double spacingHz, double sampleRate)
{
    std::array<double, Tones> c{};
    for (int k = 0; k < Tones; ++k)
        c[k] = goertzel::coefficient(baseFrequencyHz + spacingHz * k, sampleRate);
    return c;
}

template <typename Mode>
std::array<double, Mode::tones> tonePowers(std::span<const float> samples, std::size_t start,
                                           std::size_t count, double baseFrequencyHz, double sampleRate)
{
    const auto c = toneCoefficients<Mode::tones>(baseFrequencyHz, Mode::Analyzer::toneSpacingHz, sampleRate);
    std::array<double, Mode::tones> out{};
    // A single pass measures every tone over samples[start, start + count).
    goertzel::powers(samples.data() + start, count, c.data(), Mode::tones, out.data());
    return out;
}

// tonePowers of many runs of one signal, measured together: out[r] for the run from starts[r].
template <typename Mode>
void tonePowersOfRuns(std::span<const float> samples, std::span<const std::size_t> starts, std::size_t count,
                      double baseFrequencyHz, double sampleRate, std::array<double, Mode::tones>* out)
{
    // The tone count is rounded up to groups of four: 8 tones need 2 groups and 4 tones need 1.
    // Lanes left unused keep a zero coefficient.
    constexpr std::size_t groupsPerRun = (Mode::tones + 3) / 4;
    const auto c = toneCoefficients<Mode::tones>(baseFrequencyHz, Mode::Analyzer::toneSpacingHz, sampleRate);
    std::vector<goertzel::ToneGroup> groups(starts.size() * groupsPerRun);
    for (std::size_t r = 0; r < starts.size(); ++r) {
        for (std::size_t k = 0; k < static_cast<std::size_t>(Mode::tones); ++k) {
            // Tone k of run r goes to lane k % 4 of group r × groupsPerRun + k / 4, and every
            // group of a run points at that run's start.
            goertzel::ToneGroup& group = groups[r * groupsPerRun + k / 4];
            group.samples = samples.data() + starts[r];
            group.c[k % 4] = c[k];
        }
    }
    // There are four powers per group, padding lanes included. The copy takes only the first tones
    // of run r's block, which starts at 4 × groupsPerRun × r; with 8 tones, run 2 starts at 16.
    std::vector<double> powers(groups.size() * 4);
    goertzel::groupPowers(groups.data(), groups.size(), count, powers.data());
    for (std::size_t r = 0; r < starts.size(); ++r)
        std::copy_n(powers.begin() + static_cast<std::ptrdiff_t>(r * groupsPerRun * 4), Mode::tones,
                    out[r].begin());
}

template <typename Mode>
bool positionAccepted(std::size_t sampleCount, double sampleRate, double startSeconds, double baseFrequencyHz)
{
    if (!isSupportedSampleRate(sampleRate))
        return false;
    if (!std::isfinite(startSeconds) || startSeconds < 0)
        return false;
    // A start exactly at the end of the file passes here; analyzeAcceptedSamples then refuses it
    // because the transmission no longer fits.
    if (startSeconds > static_cast<double>(sampleCount) / sampleRate)
        return false;
    if (!std::isfinite(baseFrequencyHz) || baseFrequencyHz < 200)
        return false;
    const double top = baseFrequencyHz + (Mode::tones - 1) * Mode::Analyzer::toneSpacingHz;
    return top < sampleRate / 2 && top < 4000;
}

template <typename Mode> bool samplesAccepted(std::span<const float> samples, double sampleRate)
{
    // Input longer than maximumInputSeconds, rounded up to whole frames, is refused, as is any NaN
    // or infinite sample.
    if (static_cast<double>(samples.size()) > std::ceil(Mode::Analyzer::maximumInputSeconds * sampleRate))
        return false;
    return std::all_of(samples.begin(), samples.end(), [](float x) { return std::isfinite(x); });
}

template <typename Mode>
std::optional<typename Mode::Result> analyzeAcceptedSamples(std::span<const float> samples, double sampleRate,
                                                            double startSeconds, double baseFrequencyHz)
{
    using Analyzer = typename Mode::Analyzer;
    const long long n = std::llround(Analyzer::symbolSeconds * sampleRate);
    const long long s0 = std::llround(startSeconds * sampleRate);
    // Refused if the symbol rounds to zero frames or if all symbolCount symbols from s0 do not
    // fit.
    if (n <= 0 || s0 < 0 || s0 + Analyzer::symbolCount * n > static_cast<long long>(samples.size()))
        return std::nullopt;

    const double minimum = Analyzer::minimumPower(n);
    const auto c = toneCoefficients<Mode::tones>(baseFrequencyHz, Analyzer::toneSpacingHz, sampleRate);
    SyncTally tally;
    // Only sync symbols are measured, each over its own n frames starting at s0 + symbol × n, and
    // tallied against its expected tone and the minimumPower threshold.
    for (const auto& [symbol, expected] : Mode::syncSymbols()) {
        std::array<double, Mode::tones> p{};
        goertzel::powers(samples.data() + s0 + symbol * n, static_cast<std::size_t>(n), c.data(), Mode::tones,
                         p.data());
        tally.add(p.data(), Mode::tones, expected, minimum);
    }
    typename Mode::Result result;
    result.startSeconds = startSeconds;
    result.baseFrequencyHz = baseFrequencyHz;
    // The file entries replace this with the actual channel through withLocation.
    result.channelNumber = 1;
    result.evaluatedSymbols = tally.evaluated;
    result.matchingSymbols = tally.matching;
    result.meanExpectedAdvantageDB = tally.meanAdvantage();
    return result;
}

template <typename Mode>
std::optional<typename Mode::Result> analyze(std::span<const float> samples, double sampleRate,
                                             double startSeconds, double baseFrequencyHz)
{
    // The position is checked first; the scan over every sample runs only after it passes.
    if (!positionAccepted<Mode>(samples.size(), sampleRate, startSeconds, baseFrequencyHz))
        return std::nullopt;
    if (!samplesAccepted<Mode>(samples, sampleRate))
        return std::nullopt;
    return analyzeAcceptedSamples<Mode>(samples, sampleRate, startSeconds, baseFrequencyHz);
}

} // namespace velmo::syncmode
