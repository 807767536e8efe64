#pragma once

#include "ft8/protocol/digital_mode_protocol.h"
#include "ft8/sync/sync_result.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>

namespace velmo
{

// Measures one FT8 position against the three Costas blocks with Goertzel tone powers.
struct FT8SyncAnalyzer {
    static constexpr double symbolSeconds = ft8Protocol.symbolSeconds;
    static constexpr int symbolCount = ft8Protocol.symbolCount;
    static constexpr double toneSpacingHz = ft8Protocol.toneSpacingHz;
    static constexpr double totalSeconds = ft8Protocol.signalSeconds;
    static constexpr int toneCount = ft8Protocol.toneCount;
    // Longest input analyse accepts: the padded 15-s search segment.
    static constexpr double maximumInputSeconds = 18.2;

    static const std::array<int, 7>& costasTones();
    static const std::array<int, 3>& costasStarts();

    // Absent for a refused input (rate, start, base tone, length, a sample that is not finite, a
    // transmission that does not fit); present otherwise, even when no symbol could be measured.
    static std::optional<FT8SyncResult> analyze(std::span<const float> samples, double sampleRate,
                                                double startSeconds, double baseFrequencyHz);

    // Powers of tones 0..7 over samples[start, start + count); the caller keeps the run inside the samples.
    static std::array<double, 8> tonePowers(std::span<const float> samples, std::size_t start,
                                            std::size_t count, double baseFrequencyHz, double sampleRate);

    // A symbol whose strongest tone is below this power counts as not measured.
    static double minimumPower(long long framesPerSymbol);
};

namespace ft8sync
{

// The input rules of analyze that concern the position only (rate, start, base tone); the samples are
// tested separately so a caller analysing many positions of one signal tests them once.
bool positionAccepted(std::size_t sampleCount, double sampleRate, double startSeconds,
                      double baseFrequencyHz);
bool samplesAccepted(std::span<const float> samples, double sampleRate);

// analyze for samples that already passed samplesAccepted.
std::optional<FT8SyncResult> analyzeAcceptedSamples(std::span<const float> samples, double sampleRate,
                                                    double startSeconds, double baseFrequencyHz);

} // namespace ft8sync

} // namespace velmo
