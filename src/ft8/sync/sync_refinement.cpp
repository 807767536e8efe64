#include "ft8/sync/sync_refinement.h"

#include "ft8/sync/sync_mode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>

namespace velmo
{
namespace
{

constexpr double rate = 12000;

// Tone powers of the sync symbol runs that begin at one start frame, by tone coefficient. Grid hits a
// whole grid step apart, or at one start with bases a few tones apart, read the same runs at the same
// frequencies; each such power is measured once. A power does not depend on the tones measured beside it,
// so a kept one is the one a fresh measurement gives.
template <typename Mode> class RunPowers
{
  public:
    static constexpr std::size_t syncCount = std::tuple_size_v<decltype(Mode::syncSymbols())>;
    using SymbolPowers = std::array<double, syncCount>;
    // The most coefficients one refinement asks for: every tone of every base offset.
    static constexpr int mostTones = static_cast<int>(Mode::frequencyOffsets.size()) * Mode::tones;

    // When set, the runs of starts before `frame` are forgotten: the caller takes no earlier start again.
    explicit RunPowers(bool keep) : keep_(keep) {}

    void forgetBefore(long long frame)
    {
        if (keep_)
            rows_.erase(rows_.begin(), rows_.lower_bound(frame));
    }

    // out[s * count + i]: power of coefficient c[i] over sync symbol s of the transmission starting at frame
    // `first`, symbols n frames long.
    void measure(std::span<const float> signal, long long first, long long n, const double* c, int count,
                 double* out)
    {
        const auto sync = Mode::syncSymbols();
        if (!keep_) {
            for (std::size_t s = 0; s < syncCount; ++s)
                goertzel::powers(signal.data() + first + sync[s].symbol * n, static_cast<std::size_t>(n), c,
                                 static_cast<std::size_t>(count), out + s * static_cast<std::size_t>(count));
            return;
        }
        Row& row = rows_[first];
        double missing[mostTones];
        int missingCount = 0;
        int slot[mostTones];
        for (int i = 0; i < count; ++i) {
            const auto [at, added] = row.slots.try_emplace(c[i], static_cast<int>(row.powers.size()));
            if (added) {
                row.powers.emplace_back();
                missing[missingCount++] = c[i];
            }
            slot[i] = at->second;
        }
        if (missingCount > 0) {
            const int firstNew = static_cast<int>(row.powers.size()) - missingCount;
            double measured[mostTones];
            for (std::size_t s = 0; s < syncCount; ++s) {
                goertzel::powers(signal.data() + first + sync[s].symbol * n, static_cast<std::size_t>(n),
                                 missing, static_cast<std::size_t>(missingCount), measured);
                for (int m = 0; m < missingCount; ++m)
                    row.powers[static_cast<std::size_t>(firstNew + m)][s] = measured[m];
            }
        }
        for (std::size_t s = 0; s < syncCount; ++s)
            for (int i = 0; i < count; ++i)
                out[s * static_cast<std::size_t>(count) + static_cast<std::size_t>(i)] =
                    row.powers[static_cast<std::size_t>(slot[i])][s];
    }

  private:
    struct Row {
        std::unordered_map<double, int> slots;
        std::vector<SymbolPowers> powers;
    };

    bool keep_;
    std::map<long long, Row> rows_;
};

// Each symbol run of a timing offset is read once for every base offset at the same time, and a tone
// frequency shared by two bases is measured once. The tallies take the powers in the analyser's order, so
// every figure is the analyser's own.
template <typename Mode>
std::optional<typename Mode::Result> refineGrid(std::span<const float> signal, double t0, double base,
                                                RunPowers<Mode>& runs)
{
    constexpr int T = Mode::timeOffsets.size();
    constexpr int F = Mode::frequencyOffsets.size();
    constexpr int tones = Mode::tones;
    constexpr std::size_t syncCount = RunPowers<Mode>::syncCount;
    const long long n = std::llround(Mode::Analyzer::symbolSeconds * rate);
    const auto count = static_cast<long long>(signal.size());

    double bases[F];
    bool valid[T][F] = {};
    long long startFrames[T] = {};
    bool baseUsed[F] = {};
    for (int t = 0; t < T; ++t) {
        const double start = t0 + Mode::timeOffsets[t];
        startFrames[t] = std::llround(start * rate);
        for (int d = 0; d < F; ++d) {
            bases[d] = base + Mode::frequencyOffsets[d];
            valid[t][d] = syncmode::positionAccepted<Mode>(signal.size(), rate, start, bases[d]) &&
                          startFrames[t] >= 0 && startFrames[t] + Mode::Analyzer::symbolCount * n <= count;
            baseUsed[d] = baseUsed[d] || valid[t][d];
        }
    }
    runs.forgetBefore(startFrames[0]);

    double coefficients[F * tones];
    int toneSlot[F][tones] = {};
    int distinct = 0;
    for (int d = 0; d < F; ++d) {
        if (!baseUsed[d])
            continue;
        for (int k = 0; k < tones; ++k) {
            const double c = goertzel::coefficient(bases[d] + Mode::Analyzer::toneSpacingHz * k, rate);
            const auto found = std::find(coefficients, coefficients + distinct, c);
            toneSlot[d][k] = static_cast<int>(found - coefficients);
            if (found == coefficients + distinct)
                coefficients[distinct++] = c;
        }
    }

    const double minimum = FT8SyncAnalyzer::minimumPower(n);
    const auto sync = Mode::syncSymbols();
    std::optional<typename Mode::Result> best;
    double powers[syncCount * F * tones];
    for (int t = 0; t < T; ++t) {
        if (std::none_of(valid[t], valid[t] + F, [](bool v) { return v; }))
            continue;
        runs.measure(signal, startFrames[t], n, coefficients, distinct, powers);
        SyncTally tallies[F];
        for (std::size_t s = 0; s < syncCount; ++s) {
            const double* symbolPowers = powers + s * static_cast<std::size_t>(distinct);
            for (int d = 0; d < F; ++d) {
                if (!valid[t][d])
                    continue;
                double p[tones];
                for (int k = 0; k < tones; ++k)
                    p[k] = symbolPowers[toneSlot[d][k]];
                tallies[d].add(p, tones, sync[s].expectedTone, minimum);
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

// The hits in order of start, so that the runs of a start are kept only while a hit can still read them.
template <typename Mode>
std::vector<std::optional<typename Mode::Result>> refineEach(std::span<const float> signal,
                                                             std::span<const CoarseCandidate> hits)
{
    std::vector<std::size_t> order(hits.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return hits[a].startFrame < hits[b].startFrame; });
    RunPowers<Mode> runs(true);
    std::vector<std::optional<typename Mode::Result>> results(hits.size());
    for (const std::size_t i : order)
        results[i] =
            refineGrid<Mode>(signal, static_cast<double>(hits[i].startFrame) / rate, hits[i].baseHz, runs);
    return results;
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
    RunPowers<FT8Grid> runs(false);
    return refineGrid<FT8Grid>(signal, t0, base, runs);
}

std::vector<std::optional<FT8SyncResult>> ft8sync::refineAll(std::span<const float> signal,
                                                             std::span<const CoarseCandidate> hits)
{
    return refineEach<FT8Grid>(signal, hits);
}

std::optional<FT4SyncResult> ft4sync::refine(std::span<const float> signal, double t0, double base)
{
    RunPowers<FT4Grid> runs(false);
    return refineGrid<FT4Grid>(signal, t0, base, runs);
}

std::vector<std::optional<FT4SyncResult>> ft4sync::refineAll(std::span<const float> signal,
                                                             std::span<const CoarseCandidate> hits)
{
    return refineEach<FT4Grid>(signal, hits);
}

} // namespace velmo
