#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

namespace velmo
{

// The FFT bins of one window that fall in the analysed band, 200 Hz to min(rate / 2, 4,000 Hz).
struct AnalysedBand {
    static constexpr double lowerHz = 200;
    static constexpr double maximumUpperHz = 4'000;

    double resolutionHz = 0;
    double upperHz = 0;
    std::size_t firstBin = 0;
    std::size_t lastBin = 0;

    // Nothing when no bin falls in the band.
    static std::optional<AnalysedBand> of(double sampleRate, std::size_t windowLength)
    {
        AnalysedBand band;
        band.resolutionHz = sampleRate / static_cast<double>(windowLength);
        band.upperHz = std::min(0.5 * sampleRate, maximumUpperHz);
        const double first = std::max(1.0, std::ceil(lowerHz / band.resolutionHz));
        const double last =
            std::min(static_cast<double>(windowLength / 2 - 1), std::floor(band.upperHz / band.resolutionHz));
        if (!(last >= first))
            return std::nullopt;
        band.firstBin = static_cast<std::size_t>(first);
        band.lastBin = static_cast<std::size_t>(last);
        return band;
    }

    // Which of `count` equal bands over the analysed range holds bin k; the top edge joins the last band.
    std::size_t bandIndex(std::size_t bin, std::size_t count) const
    {
        const double position = (static_cast<double>(bin) * resolutionHz - lowerHz) / (upperHz - lowerHz) *
                                static_cast<double>(count);
        return static_cast<std::size_t>(
            std::clamp(std::trunc(position), 0.0, static_cast<double>(count - 1)));
    }
};

} // namespace velmo
