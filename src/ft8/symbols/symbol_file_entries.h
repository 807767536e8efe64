#pragma once

// The payload-symbol entries that take a WAV file and a placement found by a search or a check.

#include "ft8/audio/wav_signal_analyzer.h"
#include "ft8/symbols/payload_symbols.h"
#include "ft8/sync/sync_result.h"

#include <filesystem>

namespace velmo::WAVSignalAnalyzer
{

// An FT8 frame may start up to 2 s before the file and end up to 1.2 s after it; the missing audio reads
// as zeros. Throws invalidFT8Candidate for a placement outside that, invalidSamples for bad audio.
FT8SymbolDecisions ft8PayloadSymbols(const std::filesystem::path& path, const FT8SyncResult& candidate);

// An FT4 frame must lie wholly inside the file; throws invalidFT4Candidate otherwise.
FT4SymbolDecisions ft4PayloadSymbols(const std::filesystem::path& path, const FT4SyncResult& candidate);

} // namespace velmo::WAVSignalAnalyzer
