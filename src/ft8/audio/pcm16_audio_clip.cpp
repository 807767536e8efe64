/*
 * Measures, maps and serializes an in-memory 16-bit mono clip. Each measurement first passes
 * hasValidSamples(), then decodes samples one at a time through sample(). analyze() gathers level
 * statistics over the whole clip and hands the loudest whole window to WAVSpectrumAnalyzer.
 * frequencyMap() spreads WAVFrequencyMap::windowCount windows evenly across the clip. wavData()
 * writes a 44-byte RIFF header field by field in little-endian order and then appends the sample
 * bytes.
 */
#include "ft8/audio/pcm16_audio_clip.h"
#include "ft8/audio/sample_rate.h"

#include "ft8/audio/audio_levels.h"
#include "ft8/audio/wav_header.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmo
{

namespace
{

// Bytes allowed per hertz of sample rate: at 12,000 Hz that is 360,000 bytes, or 180,000 samples,
// or 15 s.
constexpr std::uint64_t maximumBytesPerRateUnit = 30; // 15 s of 2-byte samples
// Samples whose magnitude is at or above this are counted towards nearFullScaleFraction.
constexpr double nearFullScale = 0.98;
constexpr std::int64_t maximumMapWindow = 32'768;

void putU16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xff));
}

void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5])
{
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

double PCM16AudioClip::durationSeconds() const
{
    return static_cast<double>(sampleCount()) / static_cast<double>(sampleRate);
}

bool PCM16AudioClip::hasValidSamples() const
{
    // Odd sizes are refused because sample(i) reads bytes 2i and 2i + 1, and sampleCount() would
    // otherwise drop the last byte.
    return isSupportedSampleRate(sampleRate) && !samples.empty() && samples.size() % 2 == 0 &&
           samples.size() <= maximumBytesPerRateUnit * sampleRate;
}

double PCM16AudioClip::sample(std::size_t index) const
{
    // The low byte comes first, and the 16 bits are read as signed: bytes 0x00 0x80 give -32,768,
    // which scales to -1.0, while 32,767 scales to just under 1.0.
    const auto raw = static_cast<std::int16_t>(static_cast<std::uint16_t>(samples[2 * index]) |
                                               static_cast<std::uint16_t>(samples[2 * index + 1] << 8));
    return static_cast<double>(raw) / 32'768.0;
}

std::optional<PCM16ClipAnalysis> PCM16AudioClip::analyze() const
{
    if (!hasValidSamples())
        return std::nullopt;
    const std::size_t n = sampleCount();
    const double rate = sampleRate;
    const auto w =
        static_cast<std::size_t>(WAVSpectrumAnalyzer::windowFrameCount(static_cast<std::int64_t>(n), rate));

    double peak = 0;
    double energy = 0;
    std::size_t nearFull = 0;
    std::vector<float> window(w);
    std::vector<float> best(w);
    double windowEnergy = 0;
    double bestEnergy = 0;
    std::size_t bestStart = 0;
    std::size_t filled = 0;
    // One pass gathers peak, near-full-scale count and total energy, and cuts the clip into
    // back-to-back windows of w samples, keeping the one with the most energy.
    for (std::size_t i = 0; i < n; ++i) {
        const double x = sample(i);
        peak = std::max(peak, std::abs(x));
        if (std::abs(x) >= nearFullScale)
            ++nearFull;
        energy += x * x;
        if (w == 0)
            continue;
        window[filled++] = static_cast<float>(x);
        windowEnergy += x * x;
        // A full window replaces the best only if it is strictly louder, so among equal windows
        // the earliest wins; a partial window at the end is never considered.
        if (filled == w) {
            if (windowEnergy > bestEnergy) {
                bestEnergy = windowEnergy;
                best.swap(window);
                // i is the window's last sample, so with w = 4,096 and i = 8,191 the window starts
                // at 4,096.
                bestStart = i + 1 - w;
            }
            filled = 0;
            windowEnergy = 0;
        }
    }

    PCM16ClipAnalysis analysis;
    analysis.durationSeconds = static_cast<double>(n) / rate;
    analysis.averageDBFS = levelDBFS(std::sqrt(energy / static_cast<double>(n)));
    analysis.peakDBFS = levelDBFS(peak);
    analysis.nearFullScaleFraction = static_cast<double>(nearFull) / static_cast<double>(n);
    // A silent clip, or one shorter than a window, gets no spectrum.
    if (bestEnergy > 0)
        analysis.spectrum = WAVSpectrumAnalyzer::analyze(best, rate, static_cast<std::int64_t>(bestStart));
    return analysis;
}

std::optional<PCM16ClipFrequencyMap> PCM16AudioClip::frequencyMap() const
{
    if (!hasValidSamples())
        return std::nullopt;
    const auto n = static_cast<std::int64_t>(sampleCount());
    const double rate = sampleRate;
    const std::int64_t fullWindow = WAVSpectrumAnalyzer::windowFrameCount(n, rate);
    const std::int64_t w = std::min(fullWindow, maximumMapWindow);
    const std::int64_t last = n - w;
    // A full window that is too short, or one that covers the whole clip, leaves nothing to map.
    if (fullWindow < 1'024 || last <= 0)
        return std::nullopt;

    PCM16ClipFrequencyMap map;
    std::vector<float> window(static_cast<std::size_t>(w));
    for (std::int64_t k = 0; k < WAVFrequencyMap::windowCount; ++k) {
        // Starts are spread evenly from 0 to last, so the first window opens the clip and the
        // final one ends exactly at the clip's end.
        const std::int64_t start = k * last / (WAVFrequencyMap::windowCount - 1);
        for (std::int64_t i = 0; i < w; ++i)
            window[static_cast<std::size_t>(i)] =
                static_cast<float>(sample(static_cast<std::size_t>(start + i)));
        map.snapshots.push_back(WAVSpectrumAnalyzer::analyze(window, rate, start));
    }
    map.windowDurationSeconds = static_cast<double>(w) / rate;
    map.lastStartSeconds = static_cast<double>(last) / rate;
    return map;
}

std::vector<std::uint8_t> PCM16AudioClip::wavData() const
{
    constexpr std::uint64_t fieldLimit = std::numeric_limits<std::uint32_t>::max();
    const std::uint64_t d = samples.size();
    // A wrapped size or byte rate would describe a different file than the bytes that follow.
    if (d + 36 > fieldLimit || static_cast<std::uint64_t>(sampleRate) * 2 > fieldLimit)
        return {};

    std::vector<std::uint8_t> out;
    out.reserve(canonicalWAVHeaderBytes + samples.size());
    putTag(out, "RIFF");
    putU32(out, static_cast<std::uint32_t>(d + 36));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putU32(out, 16);
    putU16(out, 1); // integer PCM
    putU16(out, 1); // mono
    putU32(out, sampleRate);
    putU32(out, sampleRate * 2);
    putU16(out, 2);  // bytes per frame
    putU16(out, 16); // bits per sample
    putTag(out, "data");
    putU32(out, static_cast<std::uint32_t>(d));
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

} // namespace velmo
