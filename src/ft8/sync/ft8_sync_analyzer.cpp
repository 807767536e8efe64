#include "ft8/sync/ft8_sync_analyzer.h"

#include "ft8/protocol/ft8_protocol_tables.h"
#include "ft8/sync/goertzel.h"
#include "ft8/sync/sync_tally.h"

#include <algorithm>
#include <cmath>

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
    const double amplitude = static_cast<double>(framesPerSymbol) * 0.00001 * 0.5;
    return amplitude * amplitude;
}

std::array<double, 8> FT8SyncAnalyzer::tonePowers(std::span<const float> samples, std::size_t start,
                                                  std::size_t count, double baseFrequencyHz,
                                                  double sampleRate)
{
    std::array<double, 8> c{};
    for (int k = 0; k < 8; ++k)
        c[k] = goertzel::coefficient(baseFrequencyHz + toneSpacingHz * k, sampleRate);
    std::array<double, 8> out{};
    goertzel::powers(samples.data() + start, count, c.data(), 8, out.data());
    return out;
}

namespace ft8sync
{

bool positionAccepted(std::size_t sampleCount, double sampleRate, double startSeconds, double baseFrequencyHz)
{
    if (!std::isfinite(sampleRate) || sampleRate < 8000 || sampleRate > 192000)
        return false;
    if (!std::isfinite(startSeconds) || startSeconds < 0)
        return false;
    if (startSeconds > static_cast<double>(sampleCount) / sampleRate)
        return false;
    if (!std::isfinite(baseFrequencyHz) || baseFrequencyHz < 200)
        return false;
    const double top = baseFrequencyHz + 7 * FT8SyncAnalyzer::toneSpacingHz;
    return top < sampleRate / 2 && top < 4000;
}

bool samplesAccepted(std::span<const float> samples, double sampleRate)
{
    if (static_cast<double>(samples.size()) > std::ceil(FT8SyncAnalyzer::maximumInputSeconds * sampleRate))
        return false;
    return std::all_of(samples.begin(), samples.end(), [](float x) { return std::isfinite(x); });
}

std::optional<FT8SyncResult> analyzeAcceptedSamples(std::span<const float> samples, double sampleRate,
                                                    double startSeconds, double baseFrequencyHz)
{
    const long long n = std::llround(FT8SyncAnalyzer::symbolSeconds * sampleRate);
    const long long s0 = std::llround(startSeconds * sampleRate);
    if (n <= 0 || s0 < 0 || s0 + FT8SyncAnalyzer::symbolCount * n > static_cast<long long>(samples.size()))
        return std::nullopt;

    const double minimum = FT8SyncAnalyzer::minimumPower(n);
    std::array<double, 8> c{};
    for (int k = 0; k < 8; ++k)
        c[k] = goertzel::coefficient(baseFrequencyHz + FT8SyncAnalyzer::toneSpacingHz * k, sampleRate);

    SyncTally tally;
    const auto& tones = FT8SyncAnalyzer::costasTones();
    for (int block : FT8SyncAnalyzer::costasStarts()) {
        for (int i = 0; i < 7; ++i) {
            std::array<double, 8> p{};
            goertzel::powers(samples.data() + s0 + (block + i) * n, static_cast<std::size_t>(n), c.data(), 8,
                             p.data());
            tally.add(p.data(), 8, tones[i], minimum);
        }
    }
    FT8SyncResult result;
    result.startSeconds = startSeconds;
    result.baseFrequencyHz = baseFrequencyHz;
    result.channelNumber = 1;
    result.evaluatedSymbols = tally.evaluated;
    result.matchingSymbols = tally.matching;
    result.meanExpectedAdvantageDB = tally.meanAdvantage();
    return result;
}

} // namespace ft8sync

std::optional<FT8SyncResult> FT8SyncAnalyzer::analyze(std::span<const float> samples, double sampleRate,
                                                      double startSeconds, double baseFrequencyHz)
{
    if (!ft8sync::positionAccepted(samples.size(), sampleRate, startSeconds, baseFrequencyHz))
        return std::nullopt;
    if (!ft8sync::samplesAccepted(samples, sampleRate))
        return std::nullopt;
    return ft8sync::analyzeAcceptedSamples(samples, sampleRate, startSeconds, baseFrequencyHz);
}

} // namespace velmo
