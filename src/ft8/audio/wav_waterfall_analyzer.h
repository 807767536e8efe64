#pragma once

#include <optional>
#include <span>
#include <vector>

namespace velmo
{

// A time-frequency picture of one section: rows of band levels in dBFS, first row at the section start.
struct WAVWaterfall {
    double startSeconds = 0;
    double durationSeconds = 0;
    double lowerFrequencyHz = 0;
    double upperFrequencyHz = 0;
    double windowDurationSeconds = 0;
    std::vector<std::vector<float>> rowsDBFS;

    int bandCount() const { return rowsDBFS.empty() ? 0 : static_cast<int>(rowsDBFS.front().size()); }
    // Centre frequency of a band.
    double frequencyHz(int band) const;

    bool operator==(const WAVWaterfall&) const = default;
};

struct WAVWaterfallAnalyzer {
    static constexpr int bandCount = 160;
    static constexpr int maximumRows = 150;
    static constexpr double lowerFrequencyHz = 200;
    static constexpr double upperFrequencyHz = 4'000;

    // Nothing for a rate outside 8,000 to 192,000 Hz, a negative or non-finite start, more than 15.01 s
    // of samples, fewer samples than one window, or a non-finite sample.
    static std::optional<WAVWaterfall> analyze(std::span<const float> samples, double sampleRate,
                                               double startSeconds);
};

} // namespace velmo
