// One decoded receive cycle and its messages: what live decoding publishes and what the live panel, the
// decoded-cycle workspace and the hunt read.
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
    std::int64_t id = 0;    // order in which it joined its cycle's list, from 0; kept through sorting
    double estimatedAt = 0; // start of the transmission, seconds since 1970; before the slot for a lead find
    double audioFrequencyHz = 0; // base tone in the receive audio
    QString text;                // empty when the engine gives none
    // Absent for an ordinary message; the engine's repair label, "Adjacent-slot audio" for a message found
    // only around a boundary, or both joined by " · ".
    std::optional<QString> recoveryLabel;

    bool operator==(const LiveDigitalDecodedMessage&) const = default;
};

struct LiveDigitalDecodedCycle {
    DigitalSlotMode mode = DigitalSlotMode::ft8;
    double startedAt = 0;                            // the captured cycle's slot start
    std::optional<WAVWaterfall> waterfall;           // of the slot from 0 to its period
    std::vector<LiveDigitalDecodedMessage> messages; // ascending frequency, ties in the order added
    double decoderSeconds = 0; // time spent decoding; a follow-up adds its own to the earlier decode's
    double completedAt = 0;    // wall-clock time the decode finished, seconds since 1970

    bool operator==(const LiveDigitalDecodedCycle&) const = default;
};

} // namespace velmo
