/*
 * An FT4 front end over the mode-generic sync routines in syncmode. The sync block starts and tone
 * patterns come from the shared protocol tables. Tone powers, analysis and the input checks each
 * forward to the template instantiated with syncmode::FT4. The power floor for a measured symbol
 * is taken from FT8SyncAnalyzer, so both modes use the same formula for a given symbol length.
 * Position and sample checks are split so a caller can test the samples once and then call
 * analyzeAcceptedSamples for many positions.
 */
#include "ft8/sync/ft4_sync_analyzer.h"

#include "ft8/protocol/ft8_protocol_tables.h"
#include "ft8/sync/sync_mode.h"

namespace velmo
{

const std::array<int, 4>& FT4SyncAnalyzer::syncStarts()
{
    return FT8ProtocolTables::shared().ft4SyncStarts;
}

const std::array<std::array<int, 4>, 4>& FT4SyncAnalyzer::syncTones()
{
    return FT8ProtocolTables::shared().ft4SyncTones;
}

double FT4SyncAnalyzer::minimumPower(long long framesPerSymbol)
{
    // FT8's formula, (frames × 0.00001 × 0.5)², applied to the FT4 symbol length. For example, 576
    // frames gives an amplitude of 0.00288 and a floor of about 8.29e-6.
    return FT8SyncAnalyzer::minimumPower(framesPerSymbol);
}

std::array<double, 4> FT4SyncAnalyzer::tonePowers(std::span<const float> samples, std::size_t start,
                                                  std::size_t count, double baseFrequencyHz,
                                                  double sampleRate)
{
    return syncmode::tonePowers<syncmode::FT4>(samples, start, count, baseFrequencyHz, sampleRate);
}

std::optional<FT4SyncResult> FT4SyncAnalyzer::analyze(std::span<const float> samples, double sampleRate,
                                                      double startSeconds, double baseFrequencyHz)
{
    return syncmode::analyze<syncmode::FT4>(samples, sampleRate, startSeconds, baseFrequencyHz);
}

bool ft4sync::positionAccepted(std::size_t sampleCount, double sampleRate, double startSeconds,
                               double baseFrequencyHz)
{
    return syncmode::positionAccepted<syncmode::FT4>(sampleCount, sampleRate, startSeconds, baseFrequencyHz);
}

bool ft4sync::samplesAccepted(std::span<const float> samples, double sampleRate)
{
    return syncmode::samplesAccepted<syncmode::FT4>(samples, sampleRate);
}

std::optional<FT4SyncResult> ft4sync::analyzeAcceptedSamples(std::span<const float> samples,
                                                             double sampleRate, double startSeconds,
                                                             double baseFrequencyHz)
{
    return syncmode::analyzeAcceptedSamples<syncmode::FT4>(samples, sampleRate, startSeconds,
                                                           baseFrequencyHz);
}

} // namespace velmo
