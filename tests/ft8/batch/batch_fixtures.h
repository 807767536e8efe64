#pragma once

#include "ft8/symbols/symbol_analyzer.h"

#include <string>

namespace velmo::test
{

// Symbol decisions that carry `codeword` with evidence of the given strength for every bit.
FT8SymbolDecisions ft8Decisions(const std::string& codeword, double magnitudeDB = 8);
FT4SymbolDecisions ft4Decisions(const std::string& codeword, double magnitudeDB = 8);

// Random bits with evidence of 2 dB: enough to run the decoder, never a codeword.
FT8SymbolDecisions ft8NoiseDecisions(unsigned seed);
FT4SymbolDecisions ft4NoiseDecisions(unsigned seed);

// The codeword with strong parity evidence and information evidence below 1 dB: too little for the
// decoder, enough for parity reconstruction.
FT8SymbolDecisions ft8ParityOnlyDecisions(const std::string& codeword);

} // namespace velmo::test
