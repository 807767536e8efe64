/*
 * Turns the live receive state into what the panel shows each time it is drawn, formats the texts
 * of the receive cycles, and changes which cycle is selected. view finds the cycle at the selected
 * history index. From that cycle it derives the message rows, the Rx rows within the mode's
 * half-width of the chosen audio frequency, and the markers for both waterfalls. The selected
 * cycle pointer points into the state's history, so a view must be used before that history
 * changes. selectCycle and setFollowLatest are the functions here that write the state, and the
 * panel redraws after calling either.
 */
#include "live/live_receive_panel_view.h"

#include "digital/digital_mode_rules.h"
#include "ft8/protocol/digital_mode_protocol.h"
#include "live/cycles/digital_slot_clock.h"

namespace velmo
{

namespace LivePanelView
{

std::vector<DigitalCycleMessage> messageRows(const LiveDigitalDecodedCycle& cycle)
{
    // cycleRows decides which rows there are and their order; this lambda only supplies each row's
    // time text: the slot clock's UTC text, called with true, followed by " UTC".
    return DigitalCycleMessages::cycleRows(cycle, [](double estimatedAt) {
        return DigitalSlotClock::utcText(estimatedAt, true) + QStringLiteral(" UTC");
    });
}

LiveReceivePanelView view(const LiveReceiveState& state, const QString& liveCycleStatus,
                          const QString& monitorStatus, double selectedReceiveAudioHz)
{
    LiveReceivePanelView v;
    const auto& history = state.liveCycleHistory;
    // The state allows an index outside the history. In that case cycleAt yields no cycle, so the
    // block below is skipped and the rows, Rx rows and cycle markers stay empty.
    v.selectedCycle = DigitalCycleMessages::cycleAt(history, state.liveSelectedCycle);
    // The Rx tolerance follows the shown cycle's mode. When no cycle is selected, it falls back to
    // the live receive mode chosen in the panel.
    const DigitalSlotMode rxMode = v.selectedCycle ? v.selectedCycle->mode : state.liveReceiveMode;
    v.rxToleranceHz = DigitalModeRules::rxHalfWidthHz(rxMode);
    if (v.selectedCycle) {
        v.rows = messageRows(*v.selectedCycle);
        v.rxRows = DigitalCycleMessages::rxSubset(v.rows, selectedReceiveAudioHz, v.rxToleranceHz);
        // The cycle's waterfall counts from its slot start, the rolling one on the wall clock.
        v.cycleMarkers = DigitalCycleMessages::cycleMarkers(*v.selectedCycle, v.selectedCycle->startedAt);
    }
    // The three status texts are kept in order with duplicates dropped, so a monitor status equal
    // to the cycle status shows once. An empty string still counts as one line.
    for (const QString& line : {liveCycleStatus, monitorStatus, state.liveDecodeStatus})
        if (!v.statusLines.contains(line))
            v.statusLines << line;
    // Every history cycle, oldest first, adds its markers to the rolling waterfall, measured from
    // a zero origin rather than from the cycle's own start.
    for (const LiveDigitalDecodedCycle& cycle : history) {
        const std::vector<WaterfallDecodeMarker> markers = DigitalCycleMessages::cycleMarkers(cycle, 0);
        v.rollingMarkers.insert(v.rollingMarkers.end(), markers.begin(), markers.end());
    }
    return v;
}

QString cycleButtonLabel(const LiveDigitalDecodedCycle& cycle)
{
    return DigitalSlotClock::utcText(cycle.startedAt) + QStringLiteral(" · ") +
           QString::number(cycle.messages.size());
}

QString cycleButtonAccessibleName(const LiveDigitalDecodedCycle& cycle)
{
    return modeText(cycle.mode) + QStringLiteral(" receive cycle ") +
           DigitalSlotClock::utcText(cycle.startedAt) + QStringLiteral(" UTC, ") +
           QString::number(cycle.messages.size()) + QStringLiteral(" decoded messages");
}

QString cycleSummary(const LiveDigitalDecodedCycle& cycle)
{
    return modeText(cycle.mode) + QStringLiteral(" · estimated UTC cycle ") +
           DigitalSlotClock::utcText(cycle.startedAt) + QStringLiteral(" · ") +
           QString::number(cycle.messages.size()) + QStringLiteral(" validated message(s)");
}

QString decoderLine(const LiveDigitalDecodedCycle& cycle)
{
    // Latency is measured from the end of the slot, not its start. For example, a slot starting at
    // 1000.0 s with a 15 s period whose result came at 1016.3 s reads "result 1.30 s after cycle
    // boundary".
    const double cycleEnd = cycle.startedAt + periodSeconds(cycle.mode);
    return QString::asprintf("Decoder %.2f s · result %.2f s after cycle boundary", cycle.decoderSeconds,
                             cycle.completedAt - cycleEnd);
}

QString skippedNote(std::int64_t skipped)
{
    return QString::number(skipped) +
           QStringLiteral(" receive cycle(s) skipped after a capture or decoder queue filled.");
}

void selectCycle(LiveReceiveState& state, std::int64_t index)
{
    state.liveSelectedCycle = index;
    state.liveFollowLatestCycle = false;
}

void setFollowLatest(LiveReceiveState& state, bool follow)
{
    // Only the change from off to on jumps to the newest cycle, so setting an already-on box
    // leaves the selection alone. With an empty history the index becomes -1, which lies outside
    // the history, so no cycle is shown.
    const bool turnedOn = follow && !state.liveFollowLatestCycle;
    state.liveFollowLatestCycle = follow;
    if (turnedOn)
        state.liveSelectedCycle = static_cast<std::int64_t>(state.liveCycleHistory.size()) - 1;
}

} // namespace LivePanelView

} // namespace velmo
