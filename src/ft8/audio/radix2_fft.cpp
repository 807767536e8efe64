#include "ft8/audio/radix2_fft.h"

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

} // namespace

const Radix2FFT* Radix2FFT::forSize(std::size_t size)
{
    if (size < 2 || size > maximumSize || !std::has_single_bit(size))
        return nullptr;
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
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (std::size_t span = 2; span <= n; span <<= 1) {
        const std::size_t half = span / 2;
        const std::size_t stride = n / span;
        for (std::size_t group = 0; group < n; group += span) {
            for (std::size_t k = 0; k < half; ++k) {
                const double wr = cosines_[k * stride];
                const double wi = sines_[k * stride];
                const std::size_t a = group + k;
                const std::size_t b = a + half;
                const double tr = re[b] * wr - im[b] * wi;
                const double ti = re[b] * wi + im[b] * wr;
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
        }
    }
}

} // namespace velmo
