#pragma once

#include "ft8/audio/wav_frequency_map.h"
#include "ft8/audio/wav_spectrum_analyzer.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velmo
{

struct PCM16ClipAnalysis {
    double durationSeconds = 0;
    double averageDBFS = 0;
    double peakDBFS = 0;
    double nearFullScaleFraction = 0;
    std::optional<WAVSpectrumSnapshot> spectrum;

    bool operator==(const PCM16ClipAnalysis&) const = default;
};

// A short mono recording in memory: signed 16-bit little-endian samples, oldest first.
// Nothing is checked at construction; the measurements refuse clips outside 8,000 to 192,000 Hz,
// empty or odd-sized sample data, and more than 15 s.
struct PCM16AudioClip {
    std::uint32_t sampleRate = 0;
    std::vector<std::uint8_t> samples;

    double durationSeconds() const;
    std::optional<PCM16ClipAnalysis> analyze() const;
    std::optional<PCM16ClipFrequencyMap> frequencyMap() const;

    // A complete WAV file: canonical 44-byte PCM header, then the samples unchanged. Empty when the sizes
    // do not fit the header's 32-bit fields.
    std::vector<std::uint8_t> wavData() const;

    bool operator==(const PCM16AudioClip&) const = default;

  private:
    bool hasValidSamples() const;
    std::size_t sampleCount() const { return samples.size() / 2; }
    double sample(std::size_t index) const;
};

} // namespace velmo
