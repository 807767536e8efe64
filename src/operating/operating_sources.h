// Where the operating panels take the current decoded messages from: the live cycle history while live
// capture runs or while no WAV file is open and the history holds cycles, otherwise the whole-file scan of
// the open WAV file in the workspace mode.
#pragma once

#include "digital/decoded_cycle.h"
#include "ft8/protocol/digital_slot_mode.h"
#include "ft8/scan/ft4_recording_scan.h"
#include "ft8/scan/ft8_recording_scan.h"
#include "operating/digital_hunt_planner.h"

#include <QList>
#include <vector>

namespace velmo
{

// Views into the window state, valid while it is drawn.
struct OperatingReceiveSource {
    bool liveCycleCapture = false;
    bool wavChosen = false;
    DigitalSlotMode liveReceiveMode = DigitalSlotMode::ft8;
    const std::vector<LiveDigitalDecodedCycle>* liveCycleHistory = nullptr;
    DigitalSlotMode waterfallMode = DigitalSlotMode::ft8;
    const FT8RecordingScanResult* ft8RecordingResult = nullptr;
    const FT4RecordingScanResult* ft4RecordingResult = nullptr;

    bool usesLive() const;
    // The mode a log draft names.
    DigitalSlotMode draftMode() const;
};

namespace OperatingSources
{

// The CQ hunt's observations, in history or segment order.
QList<DigitalHuntPlanner::Observation> huntObservations(const OperatingReceiveSource& source);

} // namespace OperatingSources

} // namespace velmo
