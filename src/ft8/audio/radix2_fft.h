#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace velmo
{

// Iterative in-place radix-2 FFT (forward sign) with its twiddle factors and symmetric Hann window,
// built once per size and then only read, so any thread may share them.
class Radix2FFT
{
  public:
    static constexpr std::size_t maximumSize = 131'072;

    // The tables of a power-of-two size from 2 to maximumSize; nullptr for any other size.
    static const Radix2FFT* forSize(std::size_t size);

    std::size_t size() const noexcept { return size_; }
    // w[i] = 0.5 - 0.5 cos(2 pi i / (n - 1)), and the sum of all w[i].
    std::span<const double> hannWindow() const noexcept { return window_; }
    double hannWindowSum() const noexcept { return windowSum_; }

    // Transforms re/im (each of size() values) in place: bit-reversed reorder, then butterflies of span
    // 2, 4, ..., n with factors e^(-2 pi i k / span).
    void transform(std::span<double> re, std::span<double> im) const;

    // Hann-windowed samples (size() of them) into re/im, then transform.
    void transformWindowed(std::span<const float> samples, std::span<double> re, std::span<double> im) const;

    explicit Radix2FFT(std::size_t size);

  private:
    std::size_t size_;
    std::vector<double> cosines_; // e^(-2 pi i k / n) for k < n / 2
    std::vector<double> sines_;
    std::vector<double> window_;
    double windowSum_ = 0;
};

} // namespace velmo
