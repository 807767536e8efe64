// The row actions every decoded-message list of the FT8 / FT4 page offers, over the window's operating
// state: move the Rx cursor, plan a reply, look a call up in the Logbook, draft a Logbook entry.
#pragma once

#include "digital/ui/cycle_activity_column.h"

#include <functional>

namespace velmo
{

class DigitalOperatingController;

// The actions with the operating side's reading of a message: a reply is offered for texts the reply planner
// reads as a CQ or a directed message, the logbook menus with the callsigns found in the text.
CycleMessageActions withOperatingReading(CycleMessageActions actions);

CycleMessageActions operatingMessageActions(DigitalOperatingController& operating,
                                            std::function<void(double hz)> setReceiveAudioHz);

} // namespace velmo
