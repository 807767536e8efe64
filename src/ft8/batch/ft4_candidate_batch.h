#pragma once

#include "ft8/codec/ft4_codeword_validator.h"
#include "ft8/codec/ft8_message_unpacker.h"
#include "ft8/codec/ldpc_decoder.h"
#include "ft8/symbols/symbol_analyzer.h"
#include "ft8/sync/sync_result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace velmo
{

// One FT4 position: its raw channel bits validated, corrected by the LDPC decoder when they fail, and the
// message unpacked when a codeword validates.
struct FT4CandidateInspection {
    FT4SymbolDecisions decisions;
    FT4CodewordValidation rawValidation;
    std::optional<FT8LDPCDecodeResult> correction; // only when the raw bits did not validate
    std::optional<FT4CodewordValidation> acceptedValidation;
    std::optional<FT8MessageUnpackResult> message; // only when acceptedValidation validates

    bool acceptedAfterCorrection() const;
};

struct FT4CandidateInspector {
    // Nothing only when the validator refuses the raw channel bits.
    static std::optional<FT4CandidateInspection> inspect(const FT4SymbolDecisions& decisions);
};

struct FT4ValidatedCandidate {
    FT4SyncResult sync; // the position that decoded, retry offsets included
    FT4CandidateInspection inspection;
    double timingOffsetSeconds = 0;
    double frequencyOffsetHz = 0;

    const std::optional<FT8MessageUnpackResult>& message() const { return inspection.message; }
    bool wasRefined() const { return timingOffsetSeconds != 0 || frequencyOffsetHz != 0; }
};

struct FT4CandidateBatchSummary {
    int inspectedCount = 0;
    int readFailureCount = 0;
    std::vector<FT4ValidatedCandidate> validated; // in the candidates' order

    // The entries whose message has text; what every reader shows.
    std::vector<FT4ValidatedCandidate> readableMessages() const;
    int correctedCount() const;
    int refinedCount() const;
};

// The payload symbols at a position, or nothing when they cannot be read there.
using FT4SymbolReader = std::function<std::optional<FT4SymbolDecisions>(const FT4SyncResult&)>;

// Inspects the timing candidates of one FT4 search; a candidate that fails is retried at small timing
// offsets, each with small frequency offsets.
struct FT4CandidateBatch {
    // Reads the candidates' audio from the file once for the whole batch.
    static FT4CandidateBatchSummary inspect(const std::filesystem::path& url,
                                            const std::vector<FT4SyncResult>& candidates);
    static FT4CandidateBatchSummary inspect(const FT4SymbolReader& readSymbols,
                                            const std::vector<FT4SyncResult>& candidates);
};

} // namespace velmo
