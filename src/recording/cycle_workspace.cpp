/*
 * Derives the decoded-cycle workspace's counts and texts from the file duration, the mode's period
 * and transmission length, and the mode's scan results. Cycle indices are 0-based everywhere and
 * shown 1-based. Message counts come from the mode's scan through cycleAt. An absent count reads
 * as not yet decoded, never as zero.
 */
#include "recording/cycle_workspace.h"

#include "digital/digital_cycle_message.h"
#include "digital/digital_mode_rules.h"
#include "ft8/protocol/digital_mode_protocol.h"
#include "ft8/scan/ft4_recording_scan.h"
#include "ft8/scan/ft8_recording_scan.h"

#include <algorithm>
#include <cmath>

namespace velmo
{

namespace CycleWorkspace
{

std::int64_t cycleCount(std::optional<double> durationSeconds, DigitalSlotMode mode)
{
    const double d = durationSeconds.value_or(0.0);
    const double transmission = transmissionSeconds(mode);
    // An absent duration became 0 above, and the negated comparison also sends a NaN duration to
    // zero cycles.
    if (!(d >= transmission))
        return 0;
    const std::int64_t maximum =
        mode == DigitalSlotMode::ft8 ? FT8RecordingScan::maximumSegments : FT4RecordingScan::maximumSegments;
    // The first cycle needs one full transmission and each further one a whole period. A duration
    // of one transmission plus 2.5 periods truncates 2.5 to 2 and gives 3 cycles, before the clamp
    // to the mode's scan segment limit.
    const auto whole = static_cast<std::int64_t>(std::trunc((d - transmission) / periodSeconds(mode))) + 1;
    return std::min(whole, maximum);
}

std::int64_t cycleMessageCount(const std::vector<LiveDigitalDecodedCycle>& scanned, std::int64_t cycle)
{
    const LiveDigitalDecodedCycle* shown = DigitalCycleMessages::cycleAt(scanned, cycle);
    // A cycle the scan does not hold yields null here and a count of 0.
    return shown ? static_cast<std::int64_t>(shown->messages.size()) : 0;
}

QString cycleButtonLabel(std::int64_t cycle, std::optional<std::int64_t> count)
{
    const QString head = QStringLiteral("Cycle ") + QString::number(cycle + 1) + QStringLiteral(" · ");
    return head + (count ? QString::number(*count) : QStringLiteral("pending"));
}

QString cycleButtonAccessibleName(DigitalSlotMode mode, std::int64_t cycle, std::optional<std::int64_t> count)
{
    const QString head =
        modeText(mode) + QStringLiteral(" cycle ") + QString::number(cycle + 1) + QStringLiteral(", ");
    return head + (count ? QString::number(*count) + QStringLiteral(" decoded messages")
                         : QStringLiteral("not decoded yet"));
}

QString cycleCaption(DigitalSlotMode mode, std::int64_t cycle, double durationSeconds)
{
    const double period = periodSeconds(mode);
    const double from = period * static_cast<double>(cycle);
    // The end is clipped at the file duration, so the last cycle's caption stops at the end of the
    // file rather than at the next boundary; the audio range in the text is fixed.
    const double to = std::min(period * static_cast<double>(cycle + 1), durationSeconds);
    return QString::asprintf("Cycle %d · file time %.1f–%.1f s · audio 200–4000 Hz",
                             static_cast<int>(cycle + 1), from, to);
}

QString noCycleText(bool hasSummary, DigitalSlotMode mode)
{
    if (!hasSummary)
        return QStringLiteral("Choose a local WAV file to begin.");
    return QStringLiteral("This file is too short for a ") + modeText(mode) +
           QStringLiteral(" decode cycle.");
}

} // namespace CycleWorkspace

} // namespace velmo
