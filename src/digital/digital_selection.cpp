/*
 * Each setter reports a change only when the new value differs, so callers announce a change once.
 */
#include "digital/digital_selection.h"

namespace velmo
{

bool DigitalSelection::setMode(DigitalSlotMode mode)
{
    if (mode_ == mode)
        return false;
    mode_ = mode;
    return true;
}

bool DigitalSelection::setCycle(int cycle)
{
    if (cycle_ == cycle)
        return false;
    cycle_ = cycle;
    return true;
}

bool DigitalSelection::setReceiveAudioHz(double hz)
{
    // The comparison is exact, so any difference in the frequency counts as a change.
    if (receiveAudioHz_ == hz)
        return false;
    receiveAudioHz_ = hz;
    return true;
}

} // namespace velmo
