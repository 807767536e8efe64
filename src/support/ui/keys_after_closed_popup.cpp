#include "support/ui/keys_after_closed_popup.h"
#include "support/ui/qt_hooks.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <memory>

namespace velmo
{

namespace
{

// The program's window whose X window is `id`, if it still has one.
QWindow* windowOf(xcb_window_t id)
{
    for (QWindow* window : QGuiApplication::allWindows())
        if (window->handle() != nullptr && window->winId() == id)
            return window;
    return nullptr;
}

// The last window other than a menu that held the focus. Between a menu's close and the window manager
// handing the focus back, Qt counts no window, or the closed menu, as the focus.
QPointer<QWindow>& lastFocus()
{
    static QPointer<QWindow> window;
    return window;
}

// Where a key the server sent to `named` (closed, or gone with its menu) goes: the first window shown of
// those it was opened over, else the window that had the focus before the menu.
QWindow* takerFor(QWindow* named)
{
    for (QWindow* window = named; window != nullptr; window = window->transientParent())
        if (window->isVisible())
            return window;
    QWindow* last = lastFocus();
    return last != nullptr && last->isVisible() ? last : nullptr;
}

class KeysAfterClosedPopup final : public QAbstractNativeEventFilter
{
  public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != QByteArrayLiteral("xcb_generic_event_t"))
            return false;
        const auto kind = static_cast<const xcb_generic_event_t*>(message)->response_type & ~0x80;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        // Press and release share one layout.
        auto* key = static_cast<xcb_key_press_event_t*>(message);
        QWindow* named = windowOf(key->event);
        if (named != nullptr && named->isVisible())
            return false;
        const QWindow* taker = takerFor(named);
        if (taker == nullptr || taker->handle() == nullptr)
            return false;
        key->event = xcb_window_t(taker->winId());
        key->child = XCB_NONE;
        return false;
    }
};

} // namespace

void sendKeysForAClosedPopupToTheFocus()
{
    static KeysAfterClosedPopup filter;
    static bool taken = false;
    if (taken || QGuiApplication::instance() == nullptr)
        return;
    taken = true;
    QtHooks::take(QtHooks::NativePlace::keysForAClosedPopup, &filter);
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, [](QWindow* window) {
        if (window != nullptr && window->type() != Qt::Popup)
            lastFocus() = window;
    });
}

// A closed menu's window goes with the menu (Qt's own text menus, and the line fields', are deleted as they
// close), and a key a listener still holds for it would be dropped with it: the deletion waits for the
// listener's answers (the bridge waits at most 100 ms for each).
bool deletionPostponed(QObject* receiver)
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (widget == nullptr || !widget->isWindow() || widget->windowType() != Qt::Popup || widget->isVisible())
        return false;
    QTimer::singleShot(1000, qApp, [menu = QPointer<QWidget>(widget)] { delete menu.data(); });
    return true;
}

// Keys read in the same batch as the one that closed the menu, or held by a listener meanwhile, were already
// bound to the menu's window: they reach it hidden, and go on from there.
bool keyForAClosedPopupTaken(QObject* receiver, QEvent* event)
{
    if (event->type() == QEvent::DeferredDelete)
        return deletionPostponed(receiver);
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* window = qobject_cast<QWindow*>(receiver);
    if (window == nullptr || window->type() != Qt::Popup || window->isVisible())
        return false;
    QWindow* taker = takerFor(window);
    if (taker == nullptr)
        return false;
    // The window gives it to its focus, or to a menu opened since.
    const std::unique_ptr<QEvent> key(event->clone());
    QCoreApplication::sendEvent(taker, key.get());
    return true;
}

} // namespace velmo
