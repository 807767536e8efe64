#pragma once

#include "ft8/protocol/digital_mode_protocol.h"
#include "ft8/symbols/payload_symbols.h"

#include <array>
#include <optional>
#include <span>
#include <string>

namespace velmo
{

// Reads the payload symbols of one FT8 placement held in memory: for each, the strongest tone, its margin
// over the next, its Gray bits and their evidence.
struct FT8SymbolAnalyzer {
    static constexpr int payloadCount = ft8Protocol.dataSymbolCount;

    // Nothing for refused input (rate, start, base tone, more than 15 s, a sample that is not finite, a
    // frame that does not fit). The result carries the given start and base and channel 1.
    static std::optional<FT8SymbolDecisions> inspect(std::span<const float> samples, double sampleRate,
                                                     double startSeconds, double baseFrequencyHz);
};

struct FT4SymbolAnalyzer {
    static constexpr int payloadCount = ft4Protocol.dataSymbolCount;
    static const std::array<std::string, 4>& grayBits();

    // As FT8, with at most 7.5 s of samples.
    static std::optional<FT4SymbolDecisions> inspect(std::span<const float> samples, double sampleRate,
                                                     double startSeconds, double baseFrequencyHz);
};

} // namespace velmo
