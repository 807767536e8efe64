// The keys a window found held down when it showed. The X server repeats a key held down into whichever
// window has the focus, a new one included, and a key whose release never reached the server (a tool that
// ended between the two) repeats for good: an Escape so repeated would close a panel, or the Settings window,
// the moment it opened, and the press that opened it would look answered with nothing.
#pragma once

class QWidget;

namespace velmo
{

// From now on, each time `window` shows, the keys held down then do nothing in it (neither as keys nor as
// shortcuts) until they have been let go. Off X nothing is held. Once per window.
void ignoreKeysHeldBeforeShow(QWidget* window);

} // namespace velmo
