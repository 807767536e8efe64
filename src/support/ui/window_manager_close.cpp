/*
 * Installs, on X11 only, a native event filter that spots the window manager's WM_DELETE_WINDOW
 * client messages. For the top-level widget they name, it runs a handler before Qt handles the
 * close. The atoms are interned once, when the filter is built, and the filter then compares each
 * client message against them.
 */
#include "support/ui/window_manager_close.h"

#include "support/ui/qt_hooks.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace velmo
{

namespace
{

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    // A failed request gives XCB_NONE, which matches no real message; free on a null reply does
    // nothing.
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// Watches the window manager's WM_DELETE_WINDOW messages, which Qt turns into a close it then drops while a
// modal dialog blocks the window.
class CloseMessages : public QAbstractNativeEventFilter
{
  public:
    CloseMessages(xcb_connection_t* connection, std::function<void(QWidget*)> beforeClose)
        : protocols_(atomNamed(connection, "WM_PROTOCOLS")),
          deleteWindow_(atomNamed(connection, "WM_DELETE_WINDOW")), beforeClose_(std::move(beforeClose))
    {
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The high bit marks an event sent by another client, as the window manager's message is,
        // so it is masked off before the type is compared.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        // A delete request is a 32-bit client message of type WM_PROTOCOLS whose first word is
        // WM_DELETE_WINDOW.
        if (client->format != 32 || client->type != protocols_ || client->data.data32[0] != deleteWindow_)
            return false;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // Only top-level widgets are compared with the message's window id; a message for any
            // other window runs no handler.
            if (window->internalWinId() == client->window) {
                // The handler runs before the event reaches Qt, so anything it closes is gone by
                // the time Qt judges the close.
                beforeClose_(window);
                break;
            }
        }
        // Qt goes on to close the window.
        return false;
    }

  private:
    xcb_atom_t protocols_;
    xcb_atom_t deleteWindow_;
    std::function<void(QWidget*)> beforeClose_;
};

} // namespace

void beforeCloseByWindowManager(std::function<void(QWidget* window)> beforeClose)
{
    static CloseMessages* installed = nullptr;
    // A second call returns here and its handler is dropped; without an application nothing is
    // installed.
    if (installed || !qApp)
        return;
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    // Off X11, or without a connection, nothing is installed.
    if (!x11 || !x11->connection())
        return;
    // Kept for the process: the application holds it until it ends.
    installed = new CloseMessages(x11->connection(), std::move(beforeClose));
    QtHooks::take(QtHooks::NativePlace::windowManagerClose, installed);
}

} // namespace velmo
