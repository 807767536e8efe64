// The last step of a process that used Qt Multimedia: it ends without the libraries' exit-time teardown.
#pragma once

namespace velmo
{

// Qt 6.4 frees its PulseAudio connection at exit without taking the lock of the loop that still serves it;
// a device event arriving at that moment aborts the process in libpulse. Call this once everything of ours
// is closed: it waits for the settings, logbook and export writes under way, writes the user defaults'
// pending values, flushes the standard streams, runs the leak check of a sanitizer build, and ends the
// process with `status`.
[[noreturn]] void endProcess(int status);

} // namespace velmo
