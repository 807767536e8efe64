// The desktop's or a shell's request to end (SIGTERM, SIGINT, SIGHUP) taken as a quit, so the process ends
// through its own end: windows closed, the settings writes under way and the pending values written.
#pragma once

#include <functional>

namespace velmo
{

// Call once, after the application object exists. A first signal runs `quit` on the event loop (by default
// it quits the loop); a second one of any of the three, should the end be stuck (a write on a hung disk),
// ends the process at once as the signal always did.
void quitOnTerminationSignals(std::function<void()> quit = {});

} // namespace velmo
