// The desktop's or a shell's request to end (SIGTERM, SIGINT, SIGHUP) taken as a quit, so the process ends
// through its own end: windows closed, the settings writes under way and the pending values written.
#pragma once

#include <functional>

namespace velmo
{

// The first thing main() does, before the application object and the window are made: a signal from then on
// is kept, and taken once quitOnTerminationSignals runs the event loop's part, so a process told to end while
// it starts ends as a quit does (status 0), never by the signal. A second signal ends the process at once.
void keepTerminationSignals();

// Call once, after the application object exists (it calls keepTerminationSignals when main did not). A first
// signal, also one kept from before, runs `quit` on the event loop (by default it quits the loop); a second
// one of any of the three, should the end be stuck (a write on a hung disk), ends the process at once as the
// signal always did.
void quitOnTerminationSignals(std::function<void()> quit = {});

// Whether a termination signal has come: work the program would start by itself can be left undone.
bool terminationRequested();

} // namespace velmo
