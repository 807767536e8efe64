// The engine's readable messages as decoded messages: the one conversion behind both the live decoder's
// scans and the scanned cycles of a WAV file, so a message reads the same from either source.
#pragma once

#include "digital/decoded_cycle.h"
#include "ft8/batch/ft4_candidate_batch.h"
#include "ft8/batch/ft8_validated_candidate.h"
#include "ft8/codec/ft8_message_unpacker.h"

#include <QString>
#include <optional>
#include <vector>

namespace velmo
{

// Message i of the list gets id i; its time is its start in seconds into the scanned file.
std::vector<LiveDigitalDecodedMessage> decodedMessages(const std::vector<FT8ValidatedCandidate>& readable);
std::vector<LiveDigitalDecodedMessage> decodedMessages(const std::vector<FT4ValidatedCandidate>& readable);

// The text a decoded message shows: "Telemetry hex: " before the text of a telemetry message, the text of
// any other; a missing text or message reads as empty.
QString decodedMessageText(const FT8MessageUnpackResult& message);
QString decodedMessageText(const std::optional<FT8MessageUnpackResult>& message);

} // namespace velmo
