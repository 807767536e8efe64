/*
 * Provides cached radix-2 FFT tables and the transform that uses them. forSize() builds each
 * power-of-two size at most once, even across threads, and keeps it for the rest of the run.
 * transform() puts the data in bit-reversed order, then runs the butterfly stages from an included
 * source that is compiled three times. It picks the AVX-512, AVX2 or plain build by the CPU's
 * features. transformWindowed() applies the Hann window first.
 */
#include "ft8/audio/radix2_fft.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <utility>

namespace velmo
{

namespace
{

constexpr int sizeSlots = std::bit_width(Radix2FFT::maximumSize);

namespace portable
{
#include "ft8/audio/radix2_fft_stages.inc"
} // namespace portable

// The same stages in the vector lanes of AVX2 and AVX-512, chosen at run time; no fused multiply-adds, so
// every lane rounds as the scalar code does.
#pragma GCC push_options
#pragma GCC target("avx2")
#pragma GCC optimize("tree-vectorize", "fp-contract=off")
namespace wide
{
#include "ft8/audio/radix2_fft_stages.inc"
} // namespace wide
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f")
#pragma GCC optimize("tree-vectorize", "fp-contract=off")
namespace widest
{
#include "ft8/audio/radix2_fft_stages.inc"
} // namespace widest
#pragma GCC pop_options

} // namespace

const Radix2FFT* Radix2FFT::forSize(std::size_t size)
{
    if (size < 2 || size > maximumSize || !std::has_single_bit(size))
        return nullptr;
    // There is one once_flag and one table per exponent: countr_zero gives 10 for size 1,024, so
    // each size has its own slot, and concurrent first calls build that slot only once.
    static std::array<std::once_flag, sizeSlots> built;
    static std::array<std::unique_ptr<const Radix2FFT>, sizeSlots> tables;
    const auto slot = static_cast<std::size_t>(std::countr_zero(size));
    std::call_once(built[slot], [&] { tables[slot] = std::make_unique<const Radix2FFT>(size); });
    return tables[slot].get();
}

Radix2FFT::Radix2FFT(std::size_t size) : size_(size), cosines_(size / 2), sines_(size / 2), window_(size)
{
    // Each factor straight from cos/sin, so no rounding builds up across a long transform.
    for (std::size_t k = 0; k < size / 2; ++k) {
        const double angle = -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(size);
        cosines_[k] = std::cos(angle);
        sines_[k] = std::sin(angle);
    }
    // Dividing by n - 1 makes the window symmetric, so w[0] and w[n - 1] are both 0.
    const double denominator = static_cast<double>(size - 1);
    for (std::size_t i = 0; i < size; ++i) {
        window_[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / denominator);
        windowSum_ += window_[i];
    }
}

void Radix2FFT::transformWindowed(std::span<const float> samples, std::span<double> re,
                                  std::span<double> im) const
{
    for (std::size_t i = 0; i < size_; ++i) {
        re[i] = static_cast<double>(samples[i]) * window_[i];
        im[i] = 0;
    }
    transform(re, im);
}

void Radix2FFT::transform(std::span<double> re, std::span<double> im) const
{
    const std::size_t n = size_;
    // j holds the bit reversal of i, advanced by a reversed increment that clears leading ones
    // from the top and sets the next bit; for n = 8, i = 1 gives j = 4.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
        // Swapping only when i < j swaps each pair once and never swaps it back.
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    // The feature checks run once, on the first transform, and their results are reused
    // afterwards.
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx512)
        widest::stages(re.data(), im.data(), n, cosines_.data(), sines_.data());
    else if (avx2)
        wide::stages(re.data(), im.data(), n, cosines_.data(), sines_.data());
    else
        portable::stages(re.data(), im.data(), n, cosines_.data(), sines_.data());
}

} // namespace velmo
