// A delivered whole-file scan as decoded cycles: segment i of the result becomes cycle i, so every reader
// past the delivery (the workspace's buttons, rows and markers, the hunt, the log draft) reads the same
// values the live history holds. Made once where the scan is delivered.
#pragma once

#include "digital/decoded_cycle.h"
#include "ft8/scan/ft4_recording_scan.h"
#include "ft8/scan/ft8_recording_scan.h"

#include <vector>

namespace velmo
{

// Cycle i starts i periods into the file; its messages are the segment's readable messages in the
// engine's batch order, their ids those batch positions and their times seconds into the file. A scanned
// cycle has no waterfall (the page renders the selected one on its own) and no decoder times.
std::vector<LiveDigitalDecodedCycle> decodedCycles(const FT8RecordingScanResult& result);
std::vector<LiveDigitalDecodedCycle> decodedCycles(const FT4RecordingScanResult& result);

} // namespace velmo
