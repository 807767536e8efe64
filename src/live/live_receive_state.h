// The window fields of live receive: the audio input list and choice, and the live cycle driver's history,
// queue, counters and status. Main thread only.
#pragma once

#include "live/capture/audio_input_device.h"
#include "live/cycles/live_digital_cycle_decoder.h"
#include "live/cycles/live_digital_cycle_queue.h"
#include "support/line_sentences.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace velmo
{

struct LiveReceiveState {
    static constexpr int maximumHistory = 20;

    std::vector<AudioInputDevice> audioInputs;
    // The chosen input's uid for the selected radio model; empty when none was chosen.
    QString receiveAudioInputUID;
    // The audio card's sentence on the last clip save, or on the one under way.
    Sentence clipSaveStatus;

    DigitalSlotMode liveReceiveMode = DigitalSlotMode::ft8;
    // Oldest first, at most 20, at most one entry per slot (mode and start).
    std::vector<LiveDigitalDecodedCycle> liveCycleHistory;
    // May lie outside the history; then no cycle is shown.
    std::int64_t liveSelectedCycle = 0;
    bool liveFollowLatestCycle = true;
    bool liveDecodeInProgress = false;
    LiveDigitalCycleQueue queuedLiveCycles;
    std::int64_t liveDecodeGeneration = 0;
    std::int64_t liveSkippedCycles = 0;
    QString liveDecodeStatus =
        QStringLiteral("Choose a Mac audio input to start receive-only cycle decoding.");
};

} // namespace velmo
