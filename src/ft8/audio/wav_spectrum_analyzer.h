#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmo
{

// One spectrum measurement of a window of samples, reduced to bands of the analysed range.
struct WAVSpectrumSnapshot {
    double strongestFrequencyHz = 0;
    double strongestLevelDBFS = 0;
    double startSeconds = 0;
    double resolutionHz = 0;
    double lowerFrequencyHz = 0;
    double upperFrequencyHz = 0;
    std::vector<double> bandLevelsDBFS;

    bool operator==(const WAVSpectrumSnapshot&) const = default;
};

struct WAVSpectrumAnalyzer {
    static constexpr double lowerFrequencyHz = 200;
    static constexpr double maximumFrequencyHz = 4'000;
    static constexpr int bandCount = 48;

    // The largest power of two not above min(totalFrames, whole part of the rate), or 0 below 1,024.
    static std::int64_t windowFrameCount(std::int64_t totalFrames, double sampleRate);

    // Nothing unless the window is a power of two of at least 1,024 samples at a finite rate above
    // 400 Hz, or when its strongest bin is below -100 dBFS.
    static std::optional<WAVSpectrumSnapshot> analyze(std::span<const float> samples, double sampleRate,
                                                      std::int64_t startFrame);
};

} // namespace velmo
