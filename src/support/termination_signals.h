// The desktop's or a shell's request to end (SIGTERM, SIGINT, SIGHUP) taken as a quit, so the process ends
// through its own end: windows closed, the settings writes under way and the pending values written.
#pragma once

#include <functional>

namespace velmo
{

// What a first signal does before the event loop's first turn.
enum class SignalBeforeLoop {
    kept,        // taken by the loop once it runs, as later ones are
    endsProcess, // ends the process at once with status 0 (the temporaries of writes under way removed),
                 // whatever the window's thread waits on: a start, where nothing the operator pressed can be
                 // under way yet
};

// The first thing main() does, before the application object and the window are made: a signal from then on
// is taken as `beforeLoop` says until the loop's first turn, then as a quit; never by the signal's default
// end. A second signal ends the process at once.
void keepTerminationSignals(SignalBeforeLoop beforeLoop = SignalBeforeLoop::kept);

// Call once, right after the application object exists (it calls keepTerminationSignals when main did not).
// From the event loop's first turn on, a first signal, also one kept from before, runs `quit` on the loop (by
// default it quits the loop), so the end waits for the writes under way; a second one of any of the three,
// should the end be stuck (a write on a hung disk), ends the process at once as the signal always did. The
// first begins the process end at once (beginProcessEnd), whose watch (watchProcessEnd, installed here) ends
// the process should the loop not, so a signal ends the program within a second whatever the window's thread
// waits on, the writes under way still waited for.
void quitOnTerminationSignals(std::function<void()> quit = {});

// Whether a termination signal has come: work the program would start by itself can be left undone.
bool terminationRequested();

} // namespace velmo
