// Where the operating panels take the current decoded messages from: the live cycle history while live
// capture runs or while no WAV file is open and the history holds cycles, otherwise the scanned cycles of
// the open WAV file in the workspace mode.
#pragma once

#include "digital/decoded_cycle.h"
#include "ft8/protocol/digital_slot_mode.h"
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
    // The whole-file scan of the workspace mode as cycles; none or empty before that scan has run.
    const std::vector<LiveDigitalDecodedCycle>* scannedCycles = nullptr;

    bool usesLive() const;
    // The cycles of the source in use; empty when it holds none.
    const std::vector<LiveDigitalDecodedCycle>& cycles() const;
    // The mode a log draft names.
    DigitalSlotMode draftMode() const;
};

namespace OperatingSources
{

// The CQ hunt's observations: each message of each cycle of the source, in order, with the cycle's
// position in its list as the cycle number and the cycle's own mode.
QList<DigitalHuntPlanner::Observation> huntObservations(const OperatingReceiveSource& source);

} // namespace OperatingSources

} // namespace velmo
