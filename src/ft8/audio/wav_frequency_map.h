#pragma once

#include "ft8/audio/wav_spectrum_analyzer.h"

#include <optional>
#include <vector>

namespace velmo
{

// 32 spectrum snapshots spread evenly over a WAV file; an entry is absent where its window gave none.
struct WAVFrequencyMap {
    static constexpr int windowCount = 32;

    std::vector<std::optional<WAVSpectrumSnapshot>> snapshots;
    double windowDurationSeconds = 0;
    double lastStartSeconds = 0; // start of the last window

    bool operator==(const WAVFrequencyMap&) const = default;
};

// The same map made from an in-memory clip.
struct PCM16ClipFrequencyMap {
    std::vector<std::optional<WAVSpectrumSnapshot>> snapshots;
    double windowDurationSeconds = 0;
    double lastStartSeconds = 0;

    bool operator==(const PCM16ClipFrequencyMap&) const = default;
};

} // namespace velmo
