#pragma once

#include <functional>

class QWidget;

namespace velmo
{

// Qt drops a window manager's close of a window that a modal dialog blocks, so the close button of a window
// whose file panel asks would do nothing. From this call on, a window manager's close of one of the program's
// windows first runs `beforeClose(window)`, before Qt judges it: a dialog closed there no longer blocks the
// window, which then closes as its close button says. X11 only, the desktop the program runs on (elsewhere
// nothing is installed); once per process, the first handler kept, as the hooks go in
// (support/ui/qt_hooks.h).
void beforeCloseByWindowManager(std::function<void(QWidget* window)> beforeClose);

} // namespace velmo
