#pragma once

#include "ft8/protocol/digital_mode_protocol.h"
#include "ft8/sync/sync_result.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>

namespace velmo
{

// Measures one FT4 position against the four sync blocks, each with its own tone pattern.
struct FT4SyncAnalyzer {
    static constexpr double symbolSeconds = ft4Protocol.symbolSeconds;
    static constexpr int symbolCount = ft4Protocol.symbolCount;
    static constexpr double toneSpacingHz = ft4Protocol.toneSpacingHz;
    static constexpr double totalSeconds = ft4Protocol.signalSeconds;
    static constexpr int toneCount = ft4Protocol.toneCount;
    static constexpr double maximumInputSeconds = 7.5;

    static const std::array<int, 4>& syncStarts();
    static const std::array<std::array<int, 4>, 4>& syncTones();

    static std::optional<FT4SyncResult> analyze(std::span<const float> samples, double sampleRate,
                                                double startSeconds, double baseFrequencyHz);

    // Powers of tones 0..3 over samples[start, start + count); the caller keeps the run inside the samples.
    static std::array<double, 4> tonePowers(std::span<const float> samples, std::size_t start,
                                            std::size_t count, double baseFrequencyHz, double sampleRate);

    static double minimumPower(long long framesPerSymbol);
};

namespace ft4sync
{

bool positionAccepted(std::size_t sampleCount, double sampleRate, double startSeconds,
                      double baseFrequencyHz);
bool samplesAccepted(std::span<const float> samples, double sampleRate);
std::optional<FT4SyncResult> analyzeAcceptedSamples(std::span<const float> samples, double sampleRate,
                                                    double startSeconds, double baseFrequencyHz);

} // namespace ft4sync

} // namespace velmo
