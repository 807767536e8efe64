#include "ft8/sync/ft8_sync_search.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmo
{

std::optional<std::vector<float>> FT8SyncSearch::resample(std::span<const float> samples, double sampleRate,
                                                          double maximumSeconds)
{
    if (std::abs(sampleRate - analysisRate) < 0.001)
        return std::vector<float>(samples.begin(), samples.end());

    const double outputCount = std::floor(static_cast<double>(samples.size()) * analysisRate / sampleRate);
    if (!(outputCount >= 1) || std::trunc(maximumSeconds * analysisRate) < outputCount)
        return std::nullopt;
    const auto count = static_cast<std::size_t>(outputCount);

    const double ratio = sampleRate / analysisRate;
    const double cutoff = 1 / ratio < 1 ? 0.95 / ratio : 0.95;
    const long long half = static_cast<long long>(std::ceil(8 * std::max(ratio, 1.0)));
    const std::size_t taps = static_cast<std::size_t>(2 * half + 1);
    constexpr int phases = 4096;

    // Kernels by phase, built on first use; at most phases + 1 of them.
    std::vector<std::vector<double>> kernels(phases + 1);
    auto kernel = [&](long long q) -> const std::vector<double>& {
        std::vector<double>& k = kernels[static_cast<std::size_t>(q)];
        if (k.empty()) {
            k.resize(taps);
            const double phi = static_cast<double>(q) / phases;
            for (long long d = -half; d <= half; ++d) {
                const double t = static_cast<double>(d) - phi;
                const double x = std::numbers::pi * cutoff * t;
                const double sinc = std::abs(x) < 1e-12 ? 1.0 : std::sin(x) / x;
                const double window =
                    0.5 + 0.5 * std::cos(std::numbers::pi * t / static_cast<double>(half + 1));
                k[static_cast<std::size_t>(d + half)] = cutoff * sinc * window;
            }
        }
        return k;
    };

    const long long inputCount = static_cast<long long>(samples.size());
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(i) * ratio;
        const double b = std::floor(x);
        const long long q = std::llround((x - b) * phases);
        const std::vector<double>& k = kernel(q);
        const long long base = static_cast<long long>(b);
        // Only the taps that land on input samples count, in the sum and in its normalisation.
        const long long first = std::max(-half, -base);
        const long long last = std::min(half, inputCount - 1 - base);
        double sum = 0, weight = 0;
        for (long long d = first; d <= last; ++d) {
            const double tap = k[static_cast<std::size_t>(d + half)];
            sum += tap * static_cast<double>(samples[static_cast<std::size_t>(base + d)]);
            weight += tap;
        }
        out[i] = weight == 0 ? 0.0f : static_cast<float>(sum / weight);
    }
    return out;
}

} // namespace velmo
