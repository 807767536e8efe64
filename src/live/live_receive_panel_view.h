// What the live receive panel shows, derived afresh from the window state each time it is drawn: the
// selected cycle, its message rows and Rx rows, the status lines and the markers of both waterfalls.
#pragma once

#include "digital/digital_cycle_message.h"
#include "ft8/audio/waterfall_marker_layout.h"
#include "live/live_receive_state.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace velmo
{

struct LiveReceivePanelView {
    const LiveDigitalDecodedCycle* selectedCycle = nullptr; // into the state's history
    std::vector<DigitalCycleMessage> rows;
    std::vector<DigitalCycleMessage> rxRows;
    double rxToleranceHz = 50;
    QStringList statusLines;
    std::vector<WaterfallDecodeMarker> rollingMarkers;
    std::vector<WaterfallDecodeMarker> cycleMarkers;
};

namespace LivePanelView
{

LiveReceivePanelView view(const LiveReceiveState& state, const QString& liveCycleStatus,
                          const QString& monitorStatus, double selectedReceiveAudioHz);

// The rows of one decoded live cycle, in its order (ascending audio frequency).
std::vector<DigitalCycleMessage> messageRows(const LiveDigitalDecodedCycle& cycle);

// Texts of the receive cycles and the selected cycle.
QString cycleButtonLabel(const LiveDigitalDecodedCycle& cycle);
QString cycleButtonAccessibleName(const LiveDigitalDecodedCycle& cycle);
QString cycleSummary(const LiveDigitalDecodedCycle& cycle);
QString decoderLine(const LiveDigitalDecodedCycle& cycle);
QString skippedNote(std::int64_t skipped);

// Pressing the button of history index i selects it and stops following the newest cycle.
void selectCycle(LiveReceiveState& state, std::int64_t index);
// Turning Follow latest on selects the newest cycle; turning it off changes nothing else.
void setFollowLatest(LiveReceiveState& state, bool follow);

} // namespace LivePanelView

} // namespace velmo
