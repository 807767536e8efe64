#pragma once

#include "ft8/protocol/digital_slot_mode.h"

namespace velmo
{

// The sample rate every FT8/FT4 analysis runs at, in Hz: audio at another rate is resampled to it first.
inline constexpr int analysisSampleRate = 12'000;

// Frame and timing figures of one mode, held once: the analysers, scans, protocol tables and pages read
// them from here. Sample counts are at analysisSampleRate.
struct DigitalModeProtocol {
    DigitalSlotMode mode;
    int toneCount;
    int symbolCount;     // channel symbols of one transmission
    int dataSymbolCount; // payload symbols
    int syncSymbolCount;
    int bitsPerSymbol;
    int samplesPerSymbol;
    double symbolSeconds;
    double toneSpacingHz;
    double slotSeconds;
    int signalSamples;
    double signalSeconds; // one transmission: symbolSeconds × symbolCount
};

inline constexpr DigitalModeProtocol ft8Protocol{
    DigitalSlotMode::ft8, 8, 79, 58, 21, 3, 1920, 0.16, 6.25, 15.0, 151680, 12.64};
inline constexpr DigitalModeProtocol ft4Protocol{
    DigitalSlotMode::ft4, 4, 105, 87, 16, 2, 576, 0.048, double(analysisSampleRate) / 576, 7.5, 60480, 5.04};

namespace protocolcheck
{

// Nearest whole number, for checking products of the table's reals at compile time.
constexpr long long nearest(double value)
{
    return static_cast<long long>(value < 0 ? value - 0.5 : value + 0.5);
}

// FT4 frames carry a ramp symbol at each end; FT8 frames none.
constexpr bool consistent(const DigitalModeProtocol& p, int rampSymbols)
{
    return p.symbolCount == p.dataSymbolCount + p.syncSymbolCount + rampSymbols &&
           p.dataSymbolCount * p.bitsPerSymbol == 174 && p.toneCount == 1 << p.bitsPerSymbol &&
           p.samplesPerSymbol == nearest(p.symbolSeconds * analysisSampleRate) &&
           nearest(p.toneSpacingHz * p.samplesPerSymbol) == analysisSampleRate &&
           p.signalSamples == p.samplesPerSymbol * p.symbolCount &&
           nearest(p.signalSeconds * analysisSampleRate) == p.signalSamples &&
           p.signalSeconds < p.slotSeconds;
}

} // namespace protocolcheck

static_assert(protocolcheck::consistent(ft8Protocol, 0), "FT8 figures disagree with one another");
static_assert(protocolcheck::consistent(ft4Protocol, 2), "FT4 figures disagree with one another");
static_assert(ft4Protocol.slotSeconds * 2 == ft8Protocol.slotSeconds);

constexpr const DigitalModeProtocol& protocolOf(DigitalSlotMode mode)
{
    return mode == DigitalSlotMode::ft8 ? ft8Protocol : ft4Protocol;
}

// Slot length: 15 s for FT8, 7.5 s for FT4.
constexpr double periodSeconds(DigitalSlotMode mode)
{
    return protocolOf(mode).slotSeconds;
}

// Length of one transmission: a cycle is decodable only when this much audio remains.
constexpr double transmissionSeconds(DigitalSlotMode mode)
{
    return protocolOf(mode).signalSeconds;
}

} // namespace velmo
