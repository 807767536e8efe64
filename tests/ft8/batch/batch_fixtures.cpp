/*
 * Builds synthetic FT8 and FT4 symbol decisions from a codeword written as a string of '0' and '1'
 * characters. Each character becomes one bit-evidence value in dB, negative for '1' and positive
 * otherwise, and a fixed run of numbered symbols is added: 58 for FT8, 87 for FT4. The noise
 * variants feed seeded random bits at 2 dB, and the parity-only variant weakens the first 91 bits
 * to ±0.5 dB.
 */
#include "ft8/batch/batch_fixtures.h"

#include <random>
#include <vector>

namespace velmo::test
{
namespace
{

// Any character other than '1' counts as a zero bit and gets positive evidence.
std::vector<double> evidenceFor(const std::string& codeword, double magnitudeDB)
{
    std::vector<double> evidence;
    for (char c : codeword)
        evidence.push_back(c == '1' ? -magnitudeDB : magnitudeDB);
    return evidence;
}

std::string randomBits(unsigned seed)
{
    // A seeded mt19937 gives the same 174 bits for the same seed on every run.
    std::mt19937 random(seed);
    std::string bits;
    for (int k = 0; k < 174; ++k)
        bits.push_back(random() % 2 ? '1' : '0');
    return bits;
}

// Each symbol is built as Symbol{i, 0, 10.0}, numbered from 0 up to symbolCount − 1.
template <class Decisions, class Symbol> Decisions decisions(std::vector<double> evidence, int symbolCount)
{
    Decisions d;
    for (int i = 0; i < symbolCount; ++i)
        d.symbols.push_back(Symbol{i, 0, 10.0});
    d.bitEvidenceDB = std::move(evidence);
    return d;
}

} // namespace

FT8SymbolDecisions ft8Decisions(const std::string& codeword, double magnitudeDB)
{
    auto d = decisions<FT8SymbolDecisions, FT8PayloadSymbol>(evidenceFor(codeword, magnitudeDB), 58);
    d.hardBits = codeword;
    return d;
}

FT4SymbolDecisions ft4Decisions(const std::string& codeword, double magnitudeDB)
{
    auto d = decisions<FT4SymbolDecisions, FT4PayloadSymbol>(evidenceFor(codeword, magnitudeDB), 87);
    d.rawChannelBits = codeword;
    return d;
}

FT8SymbolDecisions ft8NoiseDecisions(unsigned seed)
{
    return ft8Decisions(randomBits(seed), 2);
}

FT4SymbolDecisions ft4NoiseDecisions(unsigned seed)
{
    return ft4Decisions(randomBits(seed), 2);
}

FT8SymbolDecisions ft8ParityOnlyDecisions(const std::string& codeword)
{
    auto d = ft8Decisions(codeword, 6);
    // Only bits 0 to 90 are weakened; the other 83 keep 6 dB evidence.
    for (int k = 0; k < 91; ++k)
        d.bitEvidenceDB[k] = codeword[k] == '1' ? -0.5 : 0.5;
    return d;
}

} // namespace velmo::test
