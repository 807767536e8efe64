/*
 * Converts samples at any rate to the analysis rate by windowed-sinc interpolation. It returns
 * them unchanged when the rates agree within 0.001 Hz, and returns nothing when the output would
 * be empty or longer than maximumSeconds. Each output sample sits at input position i × ratio. The
 * fractional part of that position picks one of 4096 phase kernels, each built on first use. The
 * taps that overlap the input are summed and divided by their own total, so a steady level passes
 * at unit gain even at the ends. Outputs clear of both ends are computed four at a time; the rest
 * take the edge-aware single path.
 */
#include "ft8/sync/ft8_sync_search.h"

#include "ft8/protocol/digital_mode_protocol.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmo
{

std::optional<std::vector<float>> FT8SyncSearch::resample(std::span<const float> samples, double sampleRate,
                                                          double maximumSeconds)
{
    if (std::abs(sampleRate - analysisSampleRate) < 0.001)
        return std::vector<float>(samples.begin(), samples.end());

    const double outputCount =
        std::floor(static_cast<double>(samples.size()) * analysisSampleRate / sampleRate);
    // The negated test also rejects a NaN count; maximumSeconds 15, for example, allows at most 15
    // × analysisSampleRate outputs.
    if (!(outputCount >= 1) || std::trunc(maximumSeconds * analysisSampleRate) < outputCount)
        return std::nullopt;
    const auto count = static_cast<std::size_t>(outputCount);

    const double ratio = sampleRate / analysisSampleRate;
    // Downsampling lowers the cutoff below the output Nyquist frequency to limit aliasing; a ratio
    // of 4 gives 0.2375 of the input Nyquist frequency.
    const double cutoff = 1 / ratio < 1 ? 0.95 / ratio : 0.95;
    // The kernel widens with the ratio: ratio 4 gives half 32 and 65 taps, while upsampling keeps
    // half 8 and 17 taps.
    const long long half = static_cast<long long>(std::ceil(8 * std::max(ratio, 1.0)));
    const std::size_t taps = static_cast<std::size_t>(2 * half + 1);
    constexpr int phases = 4096;

    // Kernels by phase, built on first use; at most phases + 1 of them.
    std::vector<std::vector<double>> kernels(phases + 1);
    // Rounding the phase yields q = 4096 when the fraction is just below 1, which is why there is
    // one kernel beyond phases.
    auto kernel = [&](long long q) -> const std::vector<double>& {
        std::vector<double>& k = kernels[static_cast<std::size_t>(q)];
        if (k.empty()) {
            k.resize(taps);
            const double phi = static_cast<double>(q) / phases;
            for (long long d = -half; d <= half; ++d) {
                const double t = static_cast<double>(d) - phi;
                const double x = std::numbers::pi * cutoff * t;
                const double sinc = std::abs(x) < 1e-12 ? 1.0 : std::sin(x) / x;
                // Raised-cosine window that reaches zero at ±(half + 1), just past the outermost
                // taps.
                const double window =
                    0.5 + 0.5 * std::cos(std::numbers::pi * t / static_cast<double>(half + 1));
                k[static_cast<std::size_t>(d + half)] = cutoff * sinc * window;
            }
        }
        return k;
    };

    const long long inputCount = static_cast<long long>(samples.size());
    std::vector<float> out(count);
    struct Output {
        const double* taps; // the kernel, from tap -half
        long long base;
    };
    const auto place = [&](std::size_t i) -> Output {
        const double x = static_cast<double>(i) * ratio;
        const double b = std::floor(x);
        const long long q = std::llround((x - b) * phases);
        return {kernel(q).data(), static_cast<long long>(b)};
    };
    // Only the taps that land on input samples count, in the sum and in its normalisation.
    const auto one = [&](std::size_t i, const Output& o) {
        const long long first = std::max(-half, -o.base);
        const long long last = std::min(half, inputCount - 1 - o.base);
        double sum = 0, weight = 0;
        for (long long d = first; d <= last; ++d) {
            const double tap = o.taps[d + half];
            sum += tap * static_cast<double>(samples[static_cast<std::size_t>(o.base + d)]);
            weight += tap;
        }
        out[i] = weight == 0 ? 0.0f : static_cast<float>(sum / weight);
    };
    // Outputs whose taps all land on input are summed four at a time: four independent sums in flight
    // instead of one, each still taken tap by tap in order.
    constexpr std::size_t lanes = 4;
    std::size_t i = 0;
    for (; i + lanes <= count; i += lanes) {
        Output o[lanes];
        bool inside = true;
        for (std::size_t j = 0; j < lanes; ++j) {
            o[j] = place(i + j);
            inside = inside && o[j].base - half >= 0 && o[j].base + half <= inputCount - 1;
        }
        if (!inside) {
            for (std::size_t j = 0; j < lanes; ++j)
                one(i + j, o[j]);
            continue;
        }
        double sum[lanes] = {}, weight[lanes] = {};
        for (long long d = -half; d <= half; ++d) {
#pragma GCC unroll 4
            for (std::size_t j = 0; j < lanes; ++j) {
                const double tap = o[j].taps[d + half];
                sum[j] += tap * static_cast<double>(samples[static_cast<std::size_t>(o[j].base + d)]);
                weight[j] += tap;
            }
        }
        for (std::size_t j = 0; j < lanes; ++j)
            out[i + j] = weight[j] == 0 ? 0.0f : static_cast<float>(sum[j] / weight[j]);
    }
    // The last count mod 4 outputs, whether or not they touch an edge.
    for (; i < count; ++i)
        one(i, place(i));
    return out;
}

} // namespace velmo
