/*
 * Converts a whole-file FT8 or FT4 scan into decoded cycles, one per segment and in segment order.
 * Both overloads share one template and differ only in the slot mode they pass.
 */
#include "digital/scanned_cycles.h"

#include "digital/decoded_messages.h"
#include "ft8/protocol/digital_mode_protocol.h"

namespace velmo
{

namespace
{

template <typename Result>
std::vector<LiveDigitalDecodedCycle> cyclesOf(const Result& result, DigitalSlotMode mode)
{
    std::vector<LiveDigitalDecodedCycle> cycles;
    cycles.reserve(result.segments.size());
    for (std::size_t i = 0; i < result.segments.size(); ++i) {
        LiveDigitalDecodedCycle cycle;
        cycle.mode = mode;
        // Segment i starts i whole periods into the file, so segment 3 starts at three times the
        // mode's period.
        cycle.startedAt = periodSeconds(mode) * static_cast<double>(i);
        cycle.messages = decodedMessages(result.segments[i].batch.readableMessages());
        cycles.push_back(std::move(cycle));
    }
    return cycles;
}

} // namespace

std::vector<LiveDigitalDecodedCycle> decodedCycles(const FT8RecordingScanResult& result)
{
    return cyclesOf(result, DigitalSlotMode::ft8);
}

std::vector<LiveDigitalDecodedCycle> decodedCycles(const FT4RecordingScanResult& result)
{
    return cyclesOf(result, DigitalSlotMode::ft4);
}

} // namespace velmo
