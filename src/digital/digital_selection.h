// The choice that spans the whole FT8 / FT4 page: the workspace mode, the cycle shown in it and the receive
// audio frequency (the Rx cursor). The recording workspace, the live panel and the operating row actions
// all read and set this one value, owned by the window; whoever sets it announces the change in its own
// way. Main thread only.
#pragma once

#include "ft8/protocol/digital_slot_mode.h"

namespace velmo
{

class DigitalSelection
{
  public:
    // The receive audio frequency every new window starts with.
    static constexpr double initialReceiveAudioHz = 1500.0;

    DigitalSlotMode mode() const { return mode_; }
    // 0-based index into the open file's cycles of the mode.
    int cycle() const { return cycle_; }
    double receiveAudioHz() const { return receiveAudioHz_; }

    // Each stores the value and tells whether it differed from the held one.
    bool setMode(DigitalSlotMode mode);
    bool setCycle(int cycle);
    bool setReceiveAudioHz(double hz);

  private:
    DigitalSlotMode mode_ = DigitalSlotMode::ft8;
    int cycle_ = 0;
    double receiveAudioHz_ = initialReceiveAudioHz;
};

} // namespace velmo
