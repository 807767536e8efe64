// The desktop's or a shell's request to end (SIGTERM, SIGINT, SIGHUP) taken as a quit, so the process ends
// through its own end: windows closed, the user defaults' pending values written.
#pragma once

namespace velmo
{

// Call once, after the application object exists. A first signal quits the event loop; a second one, should
// the loop be stuck, ends the process as the signal always did.
void quitOnTerminationSignals();

} // namespace velmo
