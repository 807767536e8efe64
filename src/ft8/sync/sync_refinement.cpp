#include "ft8/sync/sync_refinement.h"

#include "ft8/protocol/digital_mode_protocol.h"
#include "ft8/runtime/available_cores.h"
#include "ft8/runtime/slow_paths.h"
#include "ft8/sync/sync_mode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <system_error>
#include <thread>

namespace velmo
{
namespace
{

// Powers of one tone frequency over symbol runs, by the run's first frame: open addressing in one array,
// as a search asks for a few hundred thousand of them.
class RunTable
{
  public:
    const double* find(long long run) const
    {
        if (slots_.empty())
            return nullptr;
        for (std::size_t i = slotOf(run);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].run == run)
                return &slots_[i].power;
            if (slots_[i].run == empty)
                return nullptr;
        }
    }

    void insert(long long run, double power)
    {
        if (2 * (used_ + 1) > slots_.size())
            grow();
        std::size_t i = slotOf(run);
        while (slots_[i].run != empty)
            i = (i + 1) & (slots_.size() - 1);
        slots_[i] = {run, power};
        ++used_;
    }

  private:
    static constexpr long long empty = std::numeric_limits<long long>::min();
    struct Slot {
        long long run = empty;
        double power = 0;
    };

    std::size_t slotOf(long long run) const
    {
        return static_cast<std::size_t>(static_cast<unsigned long long>(run) * 0x9E3779B97F4A7C15ull >> 32) &
               (slots_.size() - 1);
    }

    void grow()
    {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : 2 * old.size(), Slot{});
        used_ = 0;
        for (const Slot& slot : old)
            if (slot.run != empty)
                insert(slot.run, slot.power);
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

// Tone powers of symbol runs by frequency and first frame. Grid hits near one another in frequency read
// many of the same runs at the same frequencies: a hit a whole number of symbols later, or at the same
// start with a base a few tones away. Each such power is measured once. A power does not depend on the
// tones measured beside it, so a kept one is the one a fresh measurement gives.
template <typename Mode> class RunPowers
{
  public:
    static constexpr std::size_t syncCount = std::tuple_size_v<decltype(Mode::syncSymbols())>;
    // The most tones one refinement asks for: every tone of every base offset.
    static constexpr int mostTones = static_cast<int>(Mode::frequencyOffsets.size()) * Mode::tones;
    static constexpr std::size_t mostGroups = syncCount * ((mostTones + 3) / 4);

    // Without `keep` every power is measured afresh.
    explicit RunPowers(bool keep) : keep_(keep) {}

    // The caller asks for no frequency below this one again.
    void forgetBelow(double frequencyHz)
    {
        if (keep_)
            tables_.erase(tables_.begin(), tables_.lower_bound(frequencyHz));
    }

    // out[s * count + i]: the power at frequency f[i] (coefficient c[i]) over sync symbol s of the
    // transmission from frame `first`, symbols n frames long.
    void measure(std::span<const float> signal, long long first, long long n, const double* f,
                 const double* c, int count, double* out)
    {
        const auto sync = Mode::syncSymbols();
        const auto stride = static_cast<std::size_t>(count);
        if (!keep_) {
            for (std::size_t s = 0; s < syncCount; ++s)
                goertzel::powers(signal.data() + first + sync[s].symbol * n, static_cast<std::size_t>(n), c,
                                 stride, out + s * stride);
            return;
        }
        RunTable* tables[mostTones];
        for (int i = 0; i < count; ++i)
            tables[i] = &tables_[f[i]];
        // What is not kept yet is measured in one go over all symbols, four tones of one run a group.
        goertzel::ToneGroup groups[mostGroups];
        int groupIndex[mostGroups][4]; // where each lane goes in `out`, -1 for none
        std::size_t groupCount = 0;
        for (std::size_t s = 0; s < syncCount; ++s) {
            const long long run = first + sync[s].symbol * n;
            int lane = 4;
            for (int i = 0; i < count; ++i) {
                if (const double* kept = tables[i]->find(run)) {
                    out[s * stride + static_cast<std::size_t>(i)] = *kept;
                    continue;
                }
                if (lane == 4) {
                    groups[groupCount] = goertzel::ToneGroup{signal.data() + run, {}};
                    std::fill_n(groupIndex[groupCount], 4, -1);
                    ++groupCount;
                    lane = 0;
                }
                groups[groupCount - 1].c[lane] = c[i];
                groupIndex[groupCount - 1][lane++] = static_cast<int>(s * stride) + i;
            }
        }
        if (groupCount == 0)
            return;
        double measured[4 * mostGroups];
        goertzel::groupPowers(groups, groupCount, static_cast<std::size_t>(n), measured);
        for (std::size_t g = 0; g < groupCount; ++g) {
            const long long run = groups[g].samples - signal.data();
            for (int lane = 0; lane < 4 && groupIndex[g][lane] >= 0; ++lane) {
                const int at = groupIndex[g][lane];
                tables[at % count]->insert(run, measured[4 * g + static_cast<std::size_t>(lane)]);
                out[at] = measured[4 * g + static_cast<std::size_t>(lane)];
            }
        }
    }

  private:
    bool keep_;
    std::map<double, RunTable> tables_;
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
    const long long n = std::llround(Mode::Analyzer::symbolSeconds * analysisSampleRate);
    const auto count = static_cast<long long>(signal.size());

    double bases[F];
    bool valid[T][F] = {};
    long long startFrames[T] = {};
    bool baseUsed[F] = {};
    for (int t = 0; t < T; ++t) {
        const double start = t0 + Mode::timeOffsets[t];
        startFrames[t] = std::llround(start * analysisSampleRate);
        for (int d = 0; d < F; ++d) {
            bases[d] = base + Mode::frequencyOffsets[d];
            valid[t][d] =
                syncmode::positionAccepted<Mode>(signal.size(), analysisSampleRate, start, bases[d]) &&
                startFrames[t] >= 0 && startFrames[t] + Mode::Analyzer::symbolCount * n <= count;
            baseUsed[d] = baseUsed[d] || valid[t][d];
        }
    }
    runs.forgetBelow(bases[0]);

    double frequencies[F * tones];
    double coefficients[F * tones];
    int toneSlot[F][tones] = {};
    int distinct = 0;
    for (int d = 0; d < F; ++d) {
        if (!baseUsed[d])
            continue;
        for (int k = 0; k < tones; ++k) {
            const double frequency = bases[d] + Mode::Analyzer::toneSpacingHz * k;
            const double c = goertzel::coefficient(frequency, analysisSampleRate);
            const auto found = std::find(coefficients, coefficients + distinct, c);
            toneSlot[d][k] = static_cast<int>(found - coefficients);
            if (found == coefficients + distinct) {
                frequencies[distinct] = frequency;
                coefficients[distinct++] = c;
            }
        }
    }

    const double minimum = FT8SyncAnalyzer::minimumPower(n);
    const auto sync = Mode::syncSymbols();
    std::optional<typename Mode::Result> best;
    double powers[syncCount * F * tones];
    for (int t = 0; t < T; ++t) {
        if (std::none_of(valid[t], valid[t] + F, [](bool v) { return v; }))
            continue;
        runs.measure(signal, startFrames[t], n, frequencies, coefficients, distinct, powers);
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

// The hits in order of base, so that the powers of a frequency are kept only while a hit can still read
// them. With a core to spare the upper bases are refined beside the lower ones, each half keeping its own
// powers; a kept power is the one a fresh measurement gives, so how the hits are shared out changes nothing.
template <typename Mode>
std::vector<std::optional<typename Mode::Result>> refineEach(std::span<const float> signal,
                                                             std::span<const CoarseCandidate> hits)
{
    std::vector<std::size_t> order(hits.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return hits[a].baseHz < hits[b].baseHz; });
    std::vector<std::optional<typename Mode::Result>> results(hits.size());
    const bool keep = !engineSlowPaths().refinementPowersMeasuredAfresh;
    const auto refineRange = [&](std::size_t from, std::size_t to) {
        RunPowers<Mode> runs(keep);
        for (std::size_t n = from; n < to; ++n) {
            const std::size_t i = order[n];
            results[i] = refineGrid<Mode>(
                signal, static_cast<double>(hits[i].startFrame) / analysisSampleRate, hits[i].baseHz, runs);
        }
    };
    constexpr std::size_t fewestToShare = 16;
    std::size_t split = order.size();
    std::jthread helper;
    if (keep && order.size() >= fewestToShare && availableCores() > 1) {
        try {
            helper = std::jthread(refineRange, order.size() / 2, order.size());
            split = order.size() / 2;
        } catch (const std::system_error&) {
        }
    }
    refineRange(0, split);
    if (helper.joinable())
        helper.join(); // before the results go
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
