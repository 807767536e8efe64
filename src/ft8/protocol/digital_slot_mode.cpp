/*
 * Gives a mode's transmission length in seconds from the matching sync analyser; any mode other
 * than FT8 reads FT4's.
 */
#include "ft8/protocol/digital_slot_mode.h"

#include "ft8/sync/ft4_sync_analyzer.h"
#include "ft8/sync/ft8_sync_analyzer.h"

namespace velmo
{

double transmissionSeconds(DigitalSlotMode mode)
{
    return mode == DigitalSlotMode::ft8 ? FT8SyncAnalyzer::totalSeconds : FT4SyncAnalyzer::totalSeconds;
}

} // namespace velmo
