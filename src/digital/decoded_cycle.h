// One decoded receive cycle and its messages: what live decoding publishes, what a delivered whole-file
// scan becomes (one cycle per segment, see scanned_cycles.h), and what the live panel, the decoded-cycle
// workspace and the hunt read.
#pragma once

#include "ft8/audio/wav_waterfall_analyzer.h"
#include "ft8/protocol/digital_slot_mode.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmo
{

struct LiveDigitalDecodedMessage {
    std::int64_t id = 0; // order in which it joined its cycle's list, from 0; kept through sorting
    // Start of the transmission: seconds since 1970 in a live cycle, before the slot for a lead find;
    // seconds into the file in a scanned one.
    double estimatedAt = 0;
    double audioFrequencyHz = 0; // base tone in the receive audio
    QString text;                // empty when the engine gives none
    // Absent for an ordinary message; the engine's repair label, "Adjacent-slot audio" for a message found
    // only around a boundary, or both joined by " · ".
    std::optional<QString> recoveryLabel;

    bool operator==(const LiveDigitalDecodedMessage&) const = default;
};

struct LiveDigitalDecodedCycle {
    DigitalSlotMode mode = DigitalSlotMode::ft8;
    double startedAt = 0;                  // the captured cycle's slot start; a scanned cycle's file time
    std::optional<WAVWaterfall> waterfall; // of the slot from 0 to its period
    // A live cycle's in ascending frequency, ties in the order added; a scanned cycle's in the engine's
    // batch order.
    std::vector<LiveDigitalDecodedMessage> messages;
    double decoderSeconds = 0; // time spent decoding; a follow-up adds its own to the earlier decode's
    double completedAt = 0;    // wall-clock time the decode finished, seconds since 1970

    bool operator==(const LiveDigitalDecodedCycle&) const = default;
};

} // namespace velmo
