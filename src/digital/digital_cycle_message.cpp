/*
 * Builds the rows and waterfall markers a decoded cycle shows, keeps the rows near the Rx cursor,
 * and maps a waterfall click to a receive frequency. cycleAt depends on cycleWasScanned's bounds
 * check, so a negative or too-large index yields null instead of reading past the list.
 */
#include "digital/digital_cycle_message.h"

#include "ft8/protocol/digital_mode_protocol.h"

#include <algorithm>
#include <cmath>

namespace velmo
{

namespace DigitalCycleMessages
{

bool cycleWasScanned(const std::vector<LiveDigitalDecodedCycle>& cycles, std::int64_t cycle)
{
    return cycle >= 0 && cycle < static_cast<std::int64_t>(cycles.size());
}

const LiveDigitalDecodedCycle* cycleAt(const std::vector<LiveDigitalDecodedCycle>& cycles, std::int64_t index)
{
    return cycleWasScanned(cycles, index) ? &cycles[static_cast<std::size_t>(index)] : nullptr;
}

std::vector<DigitalCycleMessage> cycleRows(const LiveDigitalDecodedCycle& cycle,
                                           const std::function<QString(double estimatedAt)>& timeLabel)
{
    std::vector<DigitalCycleMessage> rows;
    rows.reserve(cycle.messages.size());
    for (const LiveDigitalDecodedMessage& m : cycle.messages)
        rows.push_back({m.id, timeLabel(m.estimatedAt), m.audioFrequencyHz, m.text, m.recoveryLabel});
    // A stable sort keeps rows of equal frequency in the cycle's order, so two messages at 1200 Hz
    // stay in the order they were listed.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const DigitalCycleMessage& a, const DigitalCycleMessage& b) {
                         return a.baseFrequencyHz < b.baseFrequencyHz;
                     });
    return rows;
}

QString fileTimeLabel(double seconds)
{
    return QString::asprintf("%.2f s", seconds);
}

std::vector<WaterfallDecodeMarker> cycleMarkers(const LiveDigitalDecodedCycle& cycle, double origin)
{
    std::vector<WaterfallDecodeMarker> markers;
    markers.reserve(cycle.messages.size());
    for (const LiveDigitalDecodedMessage& m : cycle.messages)
        markers.push_back({m.estimatedAt - origin, transmissionSeconds(cycle.mode), m.audioFrequencyHz});
    return markers;
}

std::vector<DigitalCycleMessage> rxSubset(const std::vector<DigitalCycleMessage>& rows, double selectedHz,
                                          double halfWidthHz)
{
    std::vector<DigitalCycleMessage> near;
    for (const DigitalCycleMessage& row : rows)
        if (std::abs(row.baseFrequencyHz - selectedHz) <= halfWidthHz)
            near.push_back(row);
    return near;
}

double receiveAudioHzAt(double x, double width, double lowerFrequencyHz, double upperFrequencyHz)
{
    // A zero or negative width or a non-finite x falls to the lower edge; x 150 of width 300 over
    // 200–3000 Hz gives 200 + 2800 × 0.5 = 1600 Hz.
    const double fraction = width > 0 && std::isfinite(x) ? std::clamp(x / width, 0.0, 1.0) : 0.0;
    return std::round(lowerFrequencyHz + (upperFrequencyHz - lowerFrequencyHz) * fraction);
}

bool waterfallButtonChoosesFrequency(Qt::MouseButton button)
{
    return button == Qt::LeftButton;
}

} // namespace DigitalCycleMessages

} // namespace velmo
