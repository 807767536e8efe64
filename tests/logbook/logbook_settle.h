#pragma once
// A page's logbook actions run as the window runs them: queued on the file's queue and delivered on a later
// turn of the event loop. Tests wait for the deliveries as the window would get them.

#include "common/wait_until.h"
#include "logbook/logbook_window_controller.h"
#include "support/queued_action.h"

namespace velmo::logbook_test
{

// Nothing under way: every read, write, merge, export and backup asked so far delivered, as the controller's
// actions (its file actions' among them) know.
inline bool idle(const LogbookWindowController& controller)
{
    return !QueuedAction::inFlight(&controller);
}

// Waits until `controller` is idle; false if it never gets there.
inline bool settle(const LogbookWindowController& controller)
{
    return test::waitUntil([&] { return idle(controller); });
}

} // namespace velmo::logbook_test
