/*
 * Joins consecutive mono PCM16 buffers of one rate into a store trimmed to its newest seconds. At
 * most once per second of audio it turns the newest 15 s into floats and passes them to the
 * waterfall analyzer with that span's start time. Continuity rests on the expected start of the
 * next buffer.
 */
#include "live/cycles/live_waterfall_buffer.h"
#include "ft8/audio/sample_rate.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velmo
{

void LiveWaterfallBuffer::reset()
{
    sampleRate_ = 0;
    pcm16_.clear();
    expectedNextTime_.reset();
    lastRenderedTime_.reset();
}

std::optional<WAVWaterfall> LiveWaterfallBuffer::append(const PCM16Bytes& samples, double startTime,
                                                        std::uint32_t sampleRate)
{
    const auto byteCount = static_cast<std::int64_t>(samples.size());
    // Bad input changes nothing: an empty or odd-length buffer, one longer than one second (2
    // bytes a sample), or a negative or non-finite time.
    if (!isSupportedSampleRate(sampleRate) || !std::isfinite(startTime) || startTime < 0 || byteCount == 0 ||
        byteCount % 2 != 0 || byteCount > 2 * static_cast<std::int64_t>(sampleRate))
        return std::nullopt;
    if (sampleRate != sampleRate_ ||
        (expectedNextTime_ && std::abs(startTime - *expectedNextTime_) > maximumGapSeconds))
        reset();

    const double rate = sampleRate;
    sampleRate_ = sampleRate;
    pcm16_.insert(pcm16_.end(), samples.begin(), samples.end());
    expectedNextTime_ = startTime + static_cast<double>(byteCount / 2) / rate;

    const auto maximumBytes = static_cast<std::size_t>(2 * maximumStoredSeconds * sampleRate);
    if (pcm16_.size() > maximumBytes)
        pcm16_.erase(pcm16_.begin(), pcm16_.end() - static_cast<std::ptrdiff_t>(maximumBytes));

    // Refresh counts audio time, not wall time: buffers keep being stored, but drawing waits until
    // the newest audio lies a full second past the last drawing.
    if (lastRenderedTime_ && *expectedNextTime_ - *lastRenderedTime_ < refreshSeconds)
        return std::nullopt;
    const auto historyBytes = static_cast<std::size_t>(2 * historySeconds * sampleRate);
    const std::size_t u = std::min(pcm16_.size(), historyBytes);
    // Less than 0.8 s is too short to draw; at 12000 Hz that is 2 × 9600 = 19200 bytes.
    if (u < 2 * static_cast<std::size_t>(0.8 * rate))
        return std::nullopt;

    std::vector<float> floats(u / 2);
    const std::uint8_t* newest = pcm16_.data() + (pcm16_.size() - u);
    for (std::size_t k = 0; k < floats.size(); ++k) {
        // Low byte first; the int16 cast restores the sign before scaling into [-1, 1).
        const auto value = static_cast<std::int16_t>(newest[2 * k] | (newest[2 * k + 1] << 8));
        floats[k] = static_cast<float>(value) / 32768.0f;
    }
    const double start = std::max(0.0, *expectedNextTime_ - static_cast<double>(u / 2) / rate);
    std::optional<WAVWaterfall> waterfall = WAVWaterfallAnalyzer::analyze(floats, rate, start);
    // A failed analysis leaves the last drawing time unchanged, so the next buffer tries again.
    if (waterfall)
        lastRenderedTime_ = expectedNextTime_;
    return waterfall;
}

} // namespace velmo
