#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmo
{

// One demodulated payload symbol; tone and margin are absent together, for a symbol too weak to measure.
struct FT8PayloadSymbol {
    int channelPosition = 0; // index in the 79-symbol frame, sync symbols counted
    std::optional<int> tone; // 0...7
    std::optional<double> strongestOverNextDB;
};

struct FT4PayloadSymbol {
    int channelPosition = 0; // index in the 105-symbol frame
    std::optional<int> tone; // 0...3
    std::optional<double> strongestOverNextDB;
};

namespace symbolcounts
{

template <typename Symbol> int measured(const std::vector<Symbol>& symbols)
{
    int count = 0;
    for (const Symbol& s : symbols)
        count += s.tone.has_value();
    return count;
}

template <typename Symbol> int closeDecisions(const std::vector<Symbol>& symbols)
{
    int count = 0;
    for (const Symbol& s : symbols)
        count += s.strongestOverNextDB.has_value() && *s.strongestOverNextDB < 3;
    return count;
}

int weakBits(const std::vector<double>& evidence);

} // namespace symbolcounts

// The 58 FT8 payload symbols of one placement, their codeword string ("0", "1", "?" per bit) and the
// evidence of each bit in dB (positive favours "0", within +-24, 0 for an unmeasured symbol).
struct FT8SymbolDecisions {
    double startSeconds = 0;
    double baseFrequencyHz = 0;
    int channelNumber = 1;
    std::vector<FT8PayloadSymbol> symbols;
    std::string hardBits;
    std::vector<double> bitEvidenceDB;

    int measuredCount() const { return symbolcounts::measured(symbols); }
    int closeDecisionCount() const { return symbolcounts::closeDecisions(symbols); }
    int weakBitCount() const { return symbolcounts::weakBits(bitEvidenceDB); }

    FT8SymbolDecisions withLocation(double start, int channel) const
    {
        FT8SymbolDecisions copy = *this;
        copy.startSeconds = start;
        copy.channelNumber = channel;
        return copy;
    }
};

// The 87 FT4 payload symbols; rawChannelBits are the bits as received, message bits still scrambled.
struct FT4SymbolDecisions {
    double startSeconds = 0;
    double baseFrequencyHz = 0;
    int channelNumber = 1;
    std::vector<FT4PayloadSymbol> symbols;
    std::string rawChannelBits;
    std::vector<double> bitEvidenceDB;

    int measuredCount() const { return symbolcounts::measured(symbols); }
    int closeDecisionCount() const { return symbolcounts::closeDecisions(symbols); }
    int weakBitCount() const { return symbolcounts::weakBits(bitEvidenceDB); }

    FT4SymbolDecisions withLocation(double start, int channel) const
    {
        FT4SymbolDecisions copy = *this;
        copy.startSeconds = start;
        copy.channelNumber = channel;
        return copy;
    }
};

} // namespace velmo
