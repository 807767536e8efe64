#pragma once

#include "ft8/codec/ft8_call_hash.h"
#include "ft8/codec/ft8_message_unpacker.h"
#include "ft8/codec/ldpc_decoder.h"
#include "ft8/sync/sync_result.h"

#include <optional>
#include <string>

namespace velmo
{

// One FT8 candidate whose codeword passed the CRC and every parity check.
struct FT8ValidatedCandidate {
    FT8SyncResult sync; // the position that decoded, retry offset included
    FT8LDPCDecodeResult decode;
    FT8MessageUnpackResult message;
    double frequencyOffsetHz = 0;
    FT8HashMatch hashMatch;
    bool usedParityReconstruction = false;
    bool usedInterferenceCancellation = false;

    // "Parity recovery", "Interference recovery" or "Interference + parity recovery"; nothing for neither.
    std::optional<std::string> recoveryLabel() const;
    // The same choice as a report code.
    std::optional<std::string> recoveryCode() const;
};

} // namespace velmo
