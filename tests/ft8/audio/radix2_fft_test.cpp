/*
 * Checks Radix2FFT against a direct O(n²) DFT for several sizes, checks which sizes forSize()
 * offers, checks the shape of the Hann window table, and checks that concurrent callers share one
 * table object per size. forSize() returns a pointer to a per-size table, or nullptr for a size it
 * does not offer, and transform() works in place on separate real and imaginary arrays.
 */
#include "ft8/audio/radix2_fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <thread>
#include <vector>

namespace velmo
{
namespace
{

TEST(Radix2FFT, MatchesADirectTransform)
{
    // 2 is the smallest size offered, so it is included along with 8 and 1,024.
    for (std::size_t n : {2u, 8u, 1'024u}) {
        SCOPED_TRACE(n);
        std::vector<double> re(n), im(n);
        for (std::size_t i = 0; i < n; ++i) {
            // sin(0.37 i²) gives an irregular, non-periodic input; the constant offsets put energy
            // in bin 0 as well.
            re[i] = std::sin(0.37 * static_cast<double>(i * i)) + 0.25;
            im[i] = std::cos(1.3 * static_cast<double>(i));
        }
        std::vector<std::complex<double>> expected(n);
        for (std::size_t k = 0; k < n; ++k) {
            for (std::size_t i = 0; i < n; ++i) {
                const double angle =
                    -2 * std::numbers::pi * static_cast<double>(k * i % n) / static_cast<double>(n);
                expected[k] += std::complex<double>(re[i], im[i]) * std::polar(1.0, angle);
            }
        }
        Radix2FFT::forSize(n)->transform(re, im);
        for (std::size_t k = 0; k < n; ++k) {
            // The allowed error grows with n, since rounding error accumulates over larger sums.
            EXPECT_NEAR(re[k], expected[k].real(), 1e-9 * static_cast<double>(n));
            EXPECT_NEAR(im[k], expected[k].imag(), 1e-9 * static_cast<double>(n));
        }
    }
}

TEST(Radix2FFT, OffersPowersOfTwoUpToTheLargestWindow)
{
    // 131,072 is 2^17, the largest size offered; 262,144 (2^18) is refused, as are 0, 1 and 1,536,
    // which is not a power of two.
    EXPECT_NE(Radix2FFT::forSize(131'072), nullptr);
    for (std::size_t n : {0u, 1u, 1'536u, 262'144u})
        EXPECT_EQ(Radix2FFT::forSize(n), nullptr) << n;
}

TEST(Radix2FFT, HannWindowIsSymmetricOverNMinusOne)
{
    const Radix2FFT* fft = Radix2FFT::forSize(1'024);
    const auto w = fft->hannWindow();
    // With a period of N − 1, both end samples are zero and the sum is 0.5 × (N − 1), which is
    // 511.5 for 1,024.
    EXPECT_EQ(w[0], 0.0);
    EXPECT_NEAR(w[1'023], 0.0, 1e-15);
    EXPECT_NEAR(fft->hannWindowSum(), 0.5 * 1'023, 1e-9);
}

TEST(Radix2FFT, ThreadsShareOneTablePerSize)
{
    std::vector<const Radix2FFT*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&seen, t] { seen[t] = Radix2FFT::forSize(65'536); });
    for (auto& thread : threads)
        thread.join();
    for (const Radix2FFT* table : seen)
        EXPECT_EQ(table, seen.front());
}

} // namespace
} // namespace velmo
