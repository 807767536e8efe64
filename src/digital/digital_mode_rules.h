// What the FT8 / FT4 page does differently per mode outside the engine: the name it shows, and how far from
// the Rx cursor a message still counts as on the receive frequency.
#pragma once

#include "ft8/protocol/digital_slot_mode.h"

#include <QString>

namespace velmo
{

// "FT8" or "FT4" as Qt text.
QString modeText(DigitalSlotMode mode);

namespace DigitalModeRules
{

// 50 Hz for FT8, 100 Hz for FT4.
double rxHalfWidthHz(DigitalSlotMode mode);

} // namespace DigitalModeRules

} // namespace velmo
