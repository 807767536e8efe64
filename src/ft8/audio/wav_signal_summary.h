#pragma once

#include "ft8/audio/wav_spectrum_analyzer.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velmo
{

// One whole WAV file: format, levels over all channels, a level timeline and the loud section's spectrum.
struct WAVSignalSummary {
    double sampleRate = 0;
    int channels = 0;
    double durationSeconds = 0; // declared frames / rate
    double averageDBFS = 0;
    double peakDBFS = 0;
    std::int64_t frames = 0;               // declared by the file
    std::vector<double> levelTimelineDBFS; // min(frames, 100) buckets, oldest first
    double nearFullScaleFraction = 0;
    std::optional<WAVSpectrumSnapshot> spectrum;

    bool operator==(const WAVSignalSummary&) const = default;
};

} // namespace velmo
