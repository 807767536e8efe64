// The decoded-cycle workspace's figures and texts: how many decode cycles the open WAV file holds in a mode,
// the cycle buttons' labels and the caption of the selected cycle. Plain functions of the window state.
#pragma once

#include "digital/decoded_cycle.h"
#include "ft8/protocol/digital_slot_mode.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmo
{

namespace CycleWorkspace
{

// Whole transmissions that start at a cycle boundary, at most the scan's segment limit; no tolerance, so a
// file a hair shorter than one transmission has none.
std::int64_t cycleCount(std::optional<double> durationSeconds, DigitalSlotMode mode);

// Messages of a scanned cycle of the open file; 0 for a cycle the scan does not hold.
std::int64_t cycleMessageCount(const std::vector<LiveDigitalDecodedCycle>& scanned, std::int64_t cycle);

// `cycle` is 0-based; `count` is absent for a cycle not scanned.
QString cycleButtonLabel(std::int64_t cycle, std::optional<std::int64_t> count);
QString cycleButtonAccessibleName(DigitalSlotMode mode, std::int64_t cycle,
                                  std::optional<std::int64_t> count);
QString cycleCaption(DigitalSlotMode mode, std::int64_t cycle, double durationSeconds);

// The line shown in place of the cycles: without a summary, or for a file too short for the mode.
QString noCycleText(bool hasSummary, DigitalSlotMode mode);

} // namespace CycleWorkspace

} // namespace velmo
