/*
 * An FT8 front end over the mode-generic syncmode routines, instantiated with syncmode::FT8. The
 * Costas tone pattern and block starts come from the shared protocol tables. Analysis, tone powers
 * and the split input checks forward to the templates. This file also defines the per-symbol power
 * floor, which FT4SyncAnalyzer reuses with its own symbol length.
 */
#include "ft8/sync/ft8_sync_analyzer.h"

#include "ft8/protocol/ft8_protocol_tables.h"
#include "ft8/sync/sync_mode.h"

namespace velmo
{

const std::array<int, 7>& FT8SyncAnalyzer::costasTones()
{
    return FT8ProtocolTables::shared().costasTones;
}

const std::array<int, 3>& FT8SyncAnalyzer::costasStarts()
{
    return FT8ProtocolTables::shared().costasStarts;
}

double FT8SyncAnalyzer::minimumPower(long long framesPerSymbol)
{
    // The floor grows with the square of the symbol length. For example, 1920 frames gives an
    // amplitude of 0.0096 and a power of 9.216e-5.
    const double amplitude = static_cast<double>(framesPerSymbol) * 0.00001 * 0.5;
    return amplitude * amplitude;
}

std::array<double, 8> FT8SyncAnalyzer::tonePowers(std::span<const float> samples, std::size_t start,
                                                  std::size_t count, double baseFrequencyHz,
                                                  double sampleRate)
{
    return syncmode::tonePowers<syncmode::FT8>(samples, start, count, baseFrequencyHz, sampleRate);
}

std::optional<FT8SyncResult> FT8SyncAnalyzer::analyze(std::span<const float> samples, double sampleRate,
                                                      double startSeconds, double baseFrequencyHz)
{
    return syncmode::analyze<syncmode::FT8>(samples, sampleRate, startSeconds, baseFrequencyHz);
}

bool ft8sync::positionAccepted(std::size_t sampleCount, double sampleRate, double startSeconds,
                               double baseFrequencyHz)
{
    return syncmode::positionAccepted<syncmode::FT8>(sampleCount, sampleRate, startSeconds, baseFrequencyHz);
}

bool ft8sync::samplesAccepted(std::span<const float> samples, double sampleRate)
{
    return syncmode::samplesAccepted<syncmode::FT8>(samples, sampleRate);
}

std::optional<FT8SyncResult> ft8sync::analyzeAcceptedSamples(std::span<const float> samples,
                                                             double sampleRate, double startSeconds,
                                                             double baseFrequencyHz)
{
    return syncmode::analyzeAcceptedSamples<syncmode::FT8>(samples, sampleRate, startSeconds,
                                                           baseFrequencyHz);
}

} // namespace velmo
