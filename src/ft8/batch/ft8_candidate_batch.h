#pragma once

#include "ft8/audio/wav_audio_file.h"
#include "ft8/batch/ft8_validated_candidate.h"
#include "ft8/symbols/symbol_analyzer.h"
#include "ft8/sync/sync_result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace velmo
{

struct FT8CandidateBatchSummary {
    int inspectedCount = 0;
    int readFailureCount = 0;
    std::vector<FT8ValidatedCandidate> validated; // merged and annotated, in the search's order

    // The entries whose message has readable text; what every reader shows.
    std::vector<FT8ValidatedCandidate> readableMessages() const;
    int frequencyRefinedCount() const;
    int possibleHashMatchCount() const;
    int hashCollisionCount() const;
};

// The payload symbols at a position, or nothing when they cannot be read there.
using FT8SymbolReader = std::function<std::optional<FT8SymbolDecisions>(const FT8SyncResult&)>;

// Decodes the timing candidates of one search: LDPC at the search's position, then small frequency
// retries, then, for strong sync, a more confident channel scale and parity reconstruction. The same
// codeword found twice within one symbol time is kept once.
struct FT8CandidateBatch {

    // Reads the candidates' audio from the file once for the whole batch.
    static FT8CandidateBatchSummary inspect(const std::filesystem::path& url,
                                            const std::vector<FT8SyncResult>& candidates);
    static FT8CandidateBatchSummary inspect(WAVAudioFile file, const std::vector<FT8SyncResult>& candidates);
    static FT8CandidateBatchSummary inspect(const FT8SymbolReader& readSymbols,
                                            const std::vector<FT8SyncResult>& candidates);
};

} // namespace velmo
