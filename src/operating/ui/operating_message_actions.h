// The row actions every decoded-message list of the FT8 / FT4 page offers, over the window's operating
// state: move the Rx cursor, plan a reply, look a call up in the Logbook, draft a Logbook entry.
#pragma once

#include "operating/ui/cycle_activity_column.h"

#include <functional>

namespace velmo
{

class DigitalOperatingController;

CycleMessageActions operatingMessageActions(DigitalOperatingController& operating,
                                            std::function<void(double hz)> setReceiveAudioHz);

} // namespace velmo
