#pragma once

#include "ft8/protocol/digital_slot_mode.h"

namespace velmo
{

// Frame and timing figures of one mode, held once: the analysers, scans, protocol tables and pages read
// them from here. Sample counts are at 12,000 Hz.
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
inline constexpr DigitalModeProtocol ft4Protocol{DigitalSlotMode::ft4, 4,   105,   87,  16, 2, 576, 0.048,
                                                 12000.0 / 576.0,      7.5, 60480, 5.04};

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
