/*
 * Turns one power-of-two window of samples into a reduced spectrum. windowFrameCount picks a
 * window length a caller can read from a file, and analyze runs a Hann-windowed FFT over that
 * window. analyze keeps the loudest amplitude of each of bandCount bands across the analysed range
 * and reports the strongest bin. Radix2FFT supplies the transform and AnalysedBand the bins and
 * their bands; a window that fails a check or is near silence yields nothing.
 */
#include "ft8/audio/wav_spectrum_analyzer.h"

#include "ft8/audio/analysed_band.h"
#include "ft8/audio/audio_levels.h"
#include "ft8/audio/radix2_fft.h"

#include <bit>
#include <cmath>

namespace velmo
{

namespace
{

constexpr std::int64_t minimumWindow = 1'024;
constexpr double silentPeak = 0.00001;

} // namespace

std::int64_t WAVSpectrumAnalyzer::windowFrameCount(std::int64_t totalFrames, double sampleRate)
{
    // Written as a negated comparison so a NaN rate also gives 0.
    if (!(sampleRate >= 1))
        return 0;
    // Capped only so that the conversion of an absurd rate stays defined.
    const double wholeRate = std::trunc(std::min(sampleRate, 0x1p62));
    const std::int64_t m = std::min(totalFrames, static_cast<std::int64_t>(wholeRate));
    if (m < minimumWindow)
        return 0;
    // Example: 100,000 frames at 48,000 Hz gives m = 48,000, and bit_floor gives 32,768, the
    // largest power of two not above it.
    return static_cast<std::int64_t>(std::bit_floor(static_cast<std::uint64_t>(m)));
}

std::optional<WAVSpectrumSnapshot> WAVSpectrumAnalyzer::analyze(std::span<const float> samples,
                                                                double sampleRate, std::int64_t startFrame)
{
    const std::size_t n = samples.size();
    if (n < minimumWindow || !std::has_single_bit(n) || !std::isfinite(sampleRate) || !(sampleRate > 400))
        return std::nullopt;
    const Radix2FFT* fft = Radix2FFT::forSize(n);
    const auto band = AnalysedBand::of(sampleRate, n);
    if (fft == nullptr || !band || !(band->upperHz > lowerFrequencyHz))
        return std::nullopt;

    std::vector<double> re(n);
    std::vector<double> im(n);
    fft->transformWindowed(samples, re, im);

    // Dividing by the window's sum and doubling is the usual single-sided amplitude correction, so
    // a full-scale sine reads near 1, that is 0 dBFS.
    const double scale = 2.0 / fft->hannWindowSum();
    std::vector<double> amplitudes(bandCount, 0.0);
    std::size_t strongestBin = band->firstBin;
    double peak = -1;
    // Each bin goes to the band bandIndex picks, and a band keeps its loudest bin rather than a
    // sum. The strict comparison makes the lowest bin win a tie for the peak.
    for (std::size_t k = band->firstBin; k <= band->lastBin; ++k) {
        const double amplitude = std::sqrt(re[k] * re[k] + im[k] * im[k]) * scale;
        double& kept = amplitudes[band->bandIndex(k, bandCount)];
        kept = std::max(kept, amplitude);
        if (amplitude > peak) {
            peak = amplitude;
            strongestBin = k;
        }
    }
    // 0.00001 is the -100 dBFS limit, tested on the strongest bin of the band only.
    if (peak < silentPeak)
        return std::nullopt;

    WAVSpectrumSnapshot snapshot;
    // The frequency is a whole number of bins, so it moves in steps of resolutionHz.
    snapshot.strongestFrequencyHz = static_cast<double>(strongestBin) * band->resolutionHz;
    snapshot.strongestLevelDBFS = levelDBFS(peak);
    // startFrame only sets the reported time; analyze does not check it against the samples.
    snapshot.startSeconds = static_cast<double>(startFrame) / sampleRate;
    snapshot.resolutionHz = band->resolutionHz;
    snapshot.lowerFrequencyHz = lowerFrequencyHz;
    snapshot.upperFrequencyHz = band->upperHz;
    snapshot.bandLevelsDBFS.reserve(bandCount);
    for (double amplitude : amplitudes)
        snapshot.bandLevelsDBFS.push_back(levelDBFS(amplitude));
    return snapshot;
}

} // namespace velmo
