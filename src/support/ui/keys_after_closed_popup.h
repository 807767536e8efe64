// Keys typed straight after choosing from a menu (or closing it with Escape): the X server sends them to the
// menu's window while it still holds the keyboard, and they can reach the program after the menu has closed,
// from the X server or back from a screen reader's listener, which answers for each key before it lands.
// The toolkit gives a key to the window it was sent to, so a closed menu would swallow them; they go to the
// window the menu was opened over (else the one that last held the focus), in the order typed.
#pragma once

class QEvent;
class QObject;

namespace velmo
{

// Puts the native step in its place in the hooks' chain (support/ui/qt_hooks.h) and follows which window
// holds the focus. Once per process.
void sendKeysForAClosedPopupToTheFocus();

// The event step: a key reaching a hidden menu's window goes on to the window it was opened over, and a
// closed menu's deletion waits until keys held for it have come; true when it took the event.
bool keyForAClosedPopupTaken(QObject* receiver, QEvent* event);

} // namespace velmo
