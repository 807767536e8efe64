#include "ft8/sync/ft4_sync_analyzer.h"

#include "ft8/protocol/ft8_protocol_tables.h"
#include "ft8/sync/ft8_sync_analyzer.h"
#include "ft8/sync/goertzel.h"
#include "ft8/sync/sync_tally.h"

#include <algorithm>
#include <cmath>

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
    return FT8SyncAnalyzer::minimumPower(framesPerSymbol);
}

std::array<double, 4> FT4SyncAnalyzer::tonePowers(std::span<const float> samples, std::size_t start,
                                                  std::size_t count, double baseFrequencyHz,
                                                  double sampleRate)
{
    std::array<double, 4> c{};
    for (int k = 0; k < 4; ++k)
        c[k] = goertzel::coefficient(baseFrequencyHz + toneSpacingHz * k, sampleRate);
    std::array<double, 4> out{};
    goertzel::powers(samples.data() + start, count, c.data(), 4, out.data());
    return out;
}

namespace ft4sync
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
    const double top = baseFrequencyHz + 3 * FT4SyncAnalyzer::toneSpacingHz;
    return top < sampleRate / 2 && top < 4000;
}

bool samplesAccepted(std::span<const float> samples, double sampleRate)
{
    if (static_cast<double>(samples.size()) > std::ceil(FT4SyncAnalyzer::maximumInputSeconds * sampleRate))
        return false;
    return std::all_of(samples.begin(), samples.end(), [](float x) { return std::isfinite(x); });
}

std::optional<FT4SyncResult> analyzeAcceptedSamples(std::span<const float> samples, double sampleRate,
                                                    double startSeconds, double baseFrequencyHz)
{
    const long long n = std::llround(FT4SyncAnalyzer::symbolSeconds * sampleRate);
    const long long s0 = std::llround(startSeconds * sampleRate);
    if (n <= 0 || s0 < 0 || s0 + FT4SyncAnalyzer::symbolCount * n > static_cast<long long>(samples.size()))
        return std::nullopt;

    const double minimum = FT4SyncAnalyzer::minimumPower(n);
    std::array<double, 4> c{};
    for (int k = 0; k < 4; ++k)
        c[k] = goertzel::coefficient(baseFrequencyHz + FT4SyncAnalyzer::toneSpacingHz * k, sampleRate);

    SyncTally tally;
    const auto& starts = FT4SyncAnalyzer::syncStarts();
    const auto& tones = FT4SyncAnalyzer::syncTones();
    for (int b = 0; b < 4; ++b) {
        for (int i = 0; i < 4; ++i) {
            std::array<double, 4> p{};
            goertzel::powers(samples.data() + s0 + (starts[b] + i) * n, static_cast<std::size_t>(n), c.data(),
                             4, p.data());
            tally.add(p.data(), 4, tones[b][i], minimum);
        }
    }
    FT4SyncResult result;
    result.startSeconds = startSeconds;
    result.baseFrequencyHz = baseFrequencyHz;
    result.channelNumber = 1;
    result.evaluatedSymbols = tally.evaluated;
    result.matchingSymbols = tally.matching;
    result.meanExpectedAdvantageDB = tally.meanAdvantage();
    return result;
}

} // namespace ft4sync

std::optional<FT4SyncResult> FT4SyncAnalyzer::analyze(std::span<const float> samples, double sampleRate,
                                                      double startSeconds, double baseFrequencyHz)
{
    if (!ft4sync::positionAccepted(samples.size(), sampleRate, startSeconds, baseFrequencyHz))
        return std::nullopt;
    if (!ft4sync::samplesAccepted(samples, sampleRate))
        return std::nullopt;
    return ft4sync::analyzeAcceptedSamples(samples, sampleRate, startSeconds, baseFrequencyHz);
}

} // namespace velmo
