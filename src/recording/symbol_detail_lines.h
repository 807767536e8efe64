#pragma once

#include "ft8/batch/ft4_candidate_batch.h"
#include "ft8/codec/ft8_message_unpacker.h"
#include "ft8/codec/ldpc_decoder.h"
#include "ft8/codec/single_bit_repair.h"
#include "ft8/symbols/payload_symbols.h"

#include <QString>
#include <optional>
#include <vector>

namespace velmo
{

// One line of a raw symbol detail view, with how it is shown.
struct DetailLine {
    enum class Tone { primary, secondary, green, orange };
    QString text;
    Tone tone = Tone::secondary;
    bool monospaced = false; // tone digits and bit strings
    bool selectable = false;

    bool operator==(const DetailLine&) const = default;
};

// The FT8 detail view: the decisions with their raw CRC and parity, then the repair, decoder and message
// lines of the same inspection (each left out when absent).
std::vector<DetailLine> ft8SymbolDetailLines(const FT8SymbolDecisions& decisions,
                                             const std::optional<FT8SingleBitRepairResult>& repair,
                                             const std::optional<FT8LDPCDecodeResult>& decode,
                                             const std::optional<FT8MessageUnpackResult>& message);

// The FT4 detail view of one inspection.
std::vector<DetailLine> ft4SymbolDetailLines(const FT4CandidateInspection& inspection);

} // namespace velmo
