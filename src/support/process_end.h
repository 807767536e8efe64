// The last steps of the process: the end's start, which stops every computation, and the exit itself, which
// runs without the libraries' exit-time teardown.
#pragma once

#include <chrono>

namespace velmo
{

// A quit was asked (Quit, the last window's close, a termination signal): from now on every computation's
// stop flag reads as stopped (CancellationFlag), so each stops at its next look instead of when its owner
// goes, and the watch, when installed, is woken. Only the first call counts; any thread, and a signal
// handler, may make it (async-signal-safe).
void beginProcessEnd();

// Installs, once, the end's watch: a thread of its own that, once the end began, ends the process itself
// (endProcessNow) when the window's thread has not: 0.5 s after the quit when the event loop has not ended by
// then (the window's thread waits on something that hangs), else 0.9 s after it. Writes under way are waited
// for on top. So every quit ends within a second, whatever the window's thread is doing. For programs only:
// a test process that begins the end goes on running.
void watchProcessEnd();
// When the end began (beginProcessEnd's first call); the clock's epoch while it has not.
std::chrono::steady_clock::time_point processEndBegan();

// The event loop has ended and the windows are gone (finishApplication): what is left is the waits of the end
// itself.
void noteEventLoopEnded();
bool eventLoopEnded();

// Qt 6.4 frees its PulseAudio connection at exit without taking the lock of the loop that still serves it;
// a device event arriving at that moment aborts the process in libpulse. Call this once everything of ours
// is closed: it waits for the settings, logbook and export writes under way, writes the user defaults'
// pending values, flushes the standard streams, runs the leak check of a sanitizer build, and ends the
// process with `status`.
[[noreturn]] void endProcess(int status);

// The same end from any thread while the window's thread may be stuck anywhere (a termination signal it does
// not serve): the writes under way waited for however slow the disk, the pending values written, the
// temporaries of writes cut off removed, status 0. It calls nothing of the GUI and flushes no standard stream
// (the stuck thread may hold one's lock). Whichever of the two ends comes second waits for the first.
[[noreturn]] void endProcessNow();

} // namespace velmo
