/*
 * Builds a waterfall of one section of samples. It checks the rate, the start and every sample,
 * then picks a power-of-two window of about 0.35 s. Up to maximumRows windows are spread evenly
 * from the section's start to its end, and each row keeps the loudest dBFS level per band across
 * AnalysedBand's bins. frequencyHz maps a band index back to the centre frequency it covers.
 */
#include "ft8/audio/wav_waterfall_analyzer.h"

#include "ft8/audio/analysed_band.h"
#include "ft8/audio/audio_levels.h"
#include "ft8/audio/radix2_fft.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace velmo
{

namespace
{

constexpr double waterfallMinimumRate = 8'000;
constexpr double waterfallMaximumRate = 192'000;
constexpr double maximumSeconds = 15.01;
constexpr double rowStepSeconds = 0.08;
constexpr std::int64_t maximumHalfWindow = 16'384;
constexpr std::int64_t minimumHalfWindow = 1'024;

} // namespace

double WAVWaterfall::frequencyHz(int band) const
{
    // Adding 0.5 gives the band's centre; max guards an empty waterfall with no bands. Example:
    // 200 to 4,000 Hz over 160 bands puts band 0 at 200 + 3,800 × 0.5 / 160 = 211.875 Hz.
    return lowerFrequencyHz + (upperFrequencyHz - lowerFrequencyHz) * (band + 0.5) /
                                  static_cast<double>(std::max(bandCount(), 1));
}

std::optional<WAVWaterfall> WAVWaterfallAnalyzer::analyze(std::span<const float> samples, double sampleRate,
                                                          double startSeconds)
{
    if (!std::isfinite(sampleRate) || sampleRate < waterfallMinimumRate ||
        sampleRate > waterfallMaximumRate || !std::isfinite(startSeconds) || startSeconds < 0)
        return std::nullopt;
    const auto c = static_cast<std::int64_t>(samples.size());
    // The limit lies just above the 15 s the file entry allows.
    if (c > static_cast<std::int64_t>(maximumSeconds * sampleRate))
        return std::nullopt;
    if (!std::all_of(samples.begin(), samples.end(), [](float x) { return std::isfinite(x); }))
        return std::nullopt;

    // Window of about 0.35 s, a power of two from 2,048 to 32,768 samples.
    const std::int64_t q = static_cast<std::int64_t>(0.35 * sampleRate);
    // Examples: at 48,000 Hz, q = 16,800, t = 8,400, u = 8,192 and n = 16,384. At 8,000 Hz, u =
    // 1,024 and n = 2,048. At 192,000 Hz, t is capped at 16,384, giving n = 32,768.
    const std::int64_t t = std::min(q / 2, maximumHalfWindow);
    const std::int64_t u =
        t >= 1 ? static_cast<std::int64_t>(std::bit_floor(static_cast<std::uint64_t>(t))) : 0;
    const std::int64_t n = 2 * u;
    if (u < minimumHalfWindow || c < n)
        return std::nullopt;

    // The number of 0.08-s steps that fit between the first and the last window start, plus one.
    // Example: 15 s at 48,000 Hz with n = 16,384 gives (15 − 0.341) / 0.08 = 183.2, so h = 184,
    // and the cap then gives 150 rows.
    const auto h = static_cast<std::int64_t>(
                       ((static_cast<double>(c) / sampleRate) - (static_cast<double>(n) / sampleRate)) /
                       rowStepSeconds) +
                   1;
    const std::int64_t rows = std::min<std::int64_t>(std::max<std::int64_t>(h, 1), maximumRows);

    const Radix2FFT* fft = Radix2FFT::forSize(static_cast<std::size_t>(n));
    const auto band = AnalysedBand::of(sampleRate, static_cast<std::size_t>(n));
    if (fft == nullptr || !band)
        return std::nullopt;

    WAVWaterfall waterfall;
    waterfall.startSeconds = startSeconds;
    waterfall.durationSeconds = static_cast<double>(c) / sampleRate;
    waterfall.lowerFrequencyHz = lowerFrequencyHz;
    waterfall.upperFrequencyHz = band->upperHz;
    waterfall.windowDurationSeconds = static_cast<double>(n) / sampleRate;
    // Every cell starts at floorDBFS and can only rise through the max below.
    waterfall.rowsDBFS.assign(static_cast<std::size_t>(rows),
                              std::vector<float>(bandCount, static_cast<float>(floorDBFS)));

    const double scale = 2.0 / fft->hannWindowSum();
    std::vector<double> re(static_cast<std::size_t>(n));
    std::vector<double> im(static_cast<std::size_t>(n));
    for (std::int64_t j = 0; j < rows; ++j) {
        // Row j starts at j × (c − n) / (rows − 1), so the first window starts at sample 0 and the
        // last ends at the final sample. Multiplying before dividing keeps each start exact. When
        // h is 1 there is a single row at the start, and this also avoids dividing by zero.
        const std::int64_t start = h > 1 ? j * (c - n) / (rows - 1) : 0;
        fft->transformWindowed(samples.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(n)),
                               re, im);
        auto& row = waterfall.rowsDBFS[static_cast<std::size_t>(j)];
        for (std::size_t k = band->firstBin; k <= band->lastBin; ++k) {
            const auto level =
                static_cast<float>(levelDBFS(std::sqrt(re[k] * re[k] + im[k] * im[k]) * scale));
            float& kept = row[band->bandIndex(k, bandCount)];
            kept = std::max(kept, level);
        }
    }
    return waterfall;
}

} // namespace velmo
