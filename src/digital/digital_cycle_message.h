// The row in which every decoded-message list of the FT8 / FT4 page shows one message, the rows and
// waterfall markers of a decoded cycle, and their subset near the receive audio frequency (the Rx cursor).
#pragma once

#include "digital/decoded_cycle.h"
#include "ft8/audio/waterfall_marker_layout.h"

#include <QString>
#include <Qt>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace velmo
{

struct DigitalCycleMessage {
    std::int64_t id = 0; // identity of the row within one cycle
    QString timeLabel;   // when the message starts, as the row shows it
    double baseFrequencyHz = 0;
    QString text;
    std::optional<QString> recoveryLabel; // absent for an ordinary decode

    bool operator==(const DigitalCycleMessage&) const = default;
};

namespace DigitalCycleMessages
{

// True when the list holds the cycle: a stopped scan holds only the sections it finished, so a later cycle
// reads as not scanned, and so does every cycle of a mode not scanned yet.
bool cycleWasScanned(const std::vector<LiveDigitalDecodedCycle>& cycles, std::int64_t cycle);

// The cycle at `index`, or nothing where the list does not hold it.
const LiveDigitalDecodedCycle* cycleAt(const std::vector<LiveDigitalDecodedCycle>& cycles,
                                       std::int64_t index);

// One row per message of the cycle, in ascending base frequency (rows of equal frequency keep the cycle's
// order), with the message's start written by `timeLabel`.
std::vector<DigitalCycleMessage> cycleRows(const LiveDigitalDecodedCycle& cycle,
                                           const std::function<QString(double estimatedAt)>& timeLabel);

// A scanned message's start in the file, as its row shows it ("%.2f s").
QString fileTimeLabel(double seconds);

// One marker per message, in the cycle's order, for a waterfall whose time base starts at `origin`
// seconds of the messages' clock; each lasts one transmission of the cycle's mode.
std::vector<WaterfallDecodeMarker> cycleMarkers(const LiveDigitalDecodedCycle& cycle, double origin);

// The rows within the half-width of the cursor (edges included), in their order.
std::vector<DigitalCycleMessage> rxSubset(const std::vector<DigitalCycleMessage>& rows, double selectedHz,
                                          double halfWidthHz);

// The receive audio frequency a click on a waterfall chooses: the click's share of the view's width
// (outside the view counts as its nearer edge) across the band, rounded to whole hertz, halves away from 0.
double receiveAudioHzAt(double x, double width, double lowerFrequencyHz, double upperFrequencyHz);

// Whether a click or drag on a waterfall ending with this button chooses the receive audio frequency: the
// primary button alone, the same on every waterfall, so another button never moves the Rx cursor.
bool waterfallButtonChoosesFrequency(Qt::MouseButton button);

} // namespace DigitalCycleMessages

} // namespace velmo
