#include "ft8/sync/goertzel.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace velmo::goertzel
{
namespace portable
{
#include "ft8/sync/goertzel_kernel.inc"
} // namespace portable

// The same kernel with AVX2 lanes, chosen at run time. FMA stays off, so the results are identical.
#pragma GCC push_options
#pragma GCC target("avx2")
namespace wide
{
#include "ft8/sync/goertzel_kernel.inc"
} // namespace wide
#pragma GCC pop_options

// Eight lanes where the processor has AVX-512: twice the tones per operation, the same operations per lane.
#pragma GCC push_options
#pragma GCC target("avx512f")
#pragma GCC optimize("fp-contract=off")
namespace widest
{
#include "ft8/sync/goertzel_pairs.inc"
} // namespace widest
#pragma GCC pop_options

namespace
{

// Eight pairs keep both vector units busy through the recurrence's latency.
constexpr int mostPairs = 8;

// Pairs up the groups for the eight-lane kernel, those of one run together where they lie side by side (a
// pair of one run takes one sample a step), and measures them in passes; an odd group out is paired with
// one whose powers are dropped.
void pairedGroupPowers(const ToneGroup* groups, std::size_t groupCount, std::size_t count, double* out)
{
    struct Pairs {
        std::vector<const ToneGroup*> low, high;
        std::vector<double*> lowOut, highOut;
        void add(const ToneGroup* a, double* aOut, const ToneGroup* b, double* bOut)
        {
            low.push_back(a);
            high.push_back(b);
            lowOut.push_back(aOut);
            highOut.push_back(bOut);
        }
    };
    Pairs shared, mixed;
    const ToneGroup unused{groups[0].samples, {}};
    double dropped[4];
    const ToneGroup* single = nullptr;
    double* singleOut = nullptr;
    for (std::size_t g = 0; g < groupCount;) {
        if (g + 1 < groupCount && groups[g].samples == groups[g + 1].samples) {
            shared.add(&groups[g], out + 4 * g, &groups[g + 1], out + 4 * g + 4);
            g += 2;
            continue;
        }
        if (single) {
            mixed.add(single, singleOut, &groups[g], out + 4 * g);
            single = nullptr;
        } else {
            single = &groups[g];
            singleOut = out + 4 * g;
        }
        g += 1;
    }
    if (single)
        mixed.add(single, singleOut, &unused, dropped);

    const auto run = [&](const Pairs& pairs, bool oneRun) {
        for (std::size_t first = 0; first < pairs.low.size(); first += mostPairs) {
            const int n = static_cast<int>(std::min<std::size_t>(pairs.low.size() - first, mostPairs));
            double powers[8 * mostPairs];
            if (oneRun)
                widest::runPairPass<mostPairs, true>(&pairs.low[first], &pairs.high[first], n, count, powers);
            else
                widest::runPairPass<mostPairs, false>(&pairs.low[first], &pairs.high[first], n, count,
                                                      powers);
            for (int p = 0; p < n; ++p) {
                const std::size_t at = first + static_cast<std::size_t>(p);
                std::copy(powers + 8 * p, powers + 8 * p + 4, pairs.lowOut[at]);
                std::copy(powers + 8 * p + 4, powers + 8 * p + 8, pairs.highOut[at]);
            }
        }
    };
    run(shared, true);
    run(mixed, false);
}

// The fastest kernel the processor runs, at most the one asked for.
Kernel available(Kernel asked)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    if (asked == Kernel::widest && avx512)
        return Kernel::widest;
    if (asked != Kernel::portable && avx2)
        return Kernel::wide;
    return Kernel::portable;
}

} // namespace

void powers(const float* samples, std::size_t count, const double* c, std::size_t tones, double* out,
            Kernel kernel)
{
    switch (available(kernel)) {
    case Kernel::widest: {
        // The tones as groups of four over the one run.
        constexpr std::size_t mostGroups = 16;
        ToneGroup groups[mostGroups];
        while (tones > 0) {
            const std::size_t take = std::min<std::size_t>(tones, 4 * mostGroups);
            const std::size_t groupCount = (take + 3) / 4;
            for (std::size_t g = 0; g < groupCount; ++g) {
                groups[g] = ToneGroup{samples, {}};
                std::copy(c + 4 * g, c + std::min(take, 4 * g + 4), groups[g].c);
            }
            double measured[4 * mostGroups];
            pairedGroupPowers(groups, groupCount, count, measured);
            std::copy(measured, measured + take, out);
            c += take;
            out += take;
            tones -= take;
        }
        return;
    }
    case Kernel::wide:
        // Nine groups take the 33 distinct tones of one FT8 refinement step in a single pass; the few values
        // that do not fit in registers cost less than a second pass over the samples.
        wide::runAll<9>(samples, count, c, tones, out);
        return;
    case Kernel::portable:
        portable::runAll<3>(samples, count, c, tones, out);
        return;
    }
}

void powers(const float* samples, std::size_t count, const double* c, std::size_t tones, double* out)
{
    powers(samples, count, c, tones, out, Kernel::widest);
}

void groupPowers(const ToneGroup* groups, std::size_t groupCount, std::size_t count, double* out,
                 Kernel kernel)
{
    switch (available(kernel)) {
    case Kernel::widest:
        pairedGroupPowers(groups, groupCount, count, out);
        return;
    case Kernel::wide:
        wide::runAllSeparate<9>(groups, groupCount, count, out);
        return;
    case Kernel::portable:
        portable::runAllSeparate<3>(groups, groupCount, count, out);
        return;
    }
}

void groupPowers(const ToneGroup* groups, std::size_t groupCount, std::size_t count, double* out)
{
    groupPowers(groups, groupCount, count, out, Kernel::widest);
}

} // namespace velmo::goertzel
