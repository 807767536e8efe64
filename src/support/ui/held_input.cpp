#include "support/ui/held_input.h"

#include "support/ui/input_time.h"
#include "support/ui/qt_hooks.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcutEvent>
#include <QWindow>

namespace velmo
{

namespace
{

QList<QKeySequence>& quitKeys()
{
    static QList<QKeySequence> keys;
    return keys;
}

bool quits(const QKeyEvent& key)
{
    return quitKeys().contains(QKeySequence(key.keyCombination()));
}

// A menu bar, or a menu: what the operator does there is no typing into a field, and a quit may be in it.
bool isMenu(QObject* receiver)
{
    return qobject_cast<QMenu*>(receiver) != nullptr || qobject_cast<QMenuBar*>(receiver) != nullptr;
}

// Whether `key` opens a menu of the menu bar of `receiver`'s window by its mnemonic (Alt+F: File).
bool opensAMenu(QObject* receiver, const QKeyEvent& key)
{
    if (!receiver->isWidgetType() || !key.modifiers().testFlag(Qt::AltModifier))
        return false;
    const QKeySequence pressed(key.keyCombination());
    for (const QMenuBar* bar : static_cast<QWidget*>(receiver)->window()->findChildren<QMenuBar*>()) {
        for (const QAction* menu : bar->actions()) {
            if (menu->isVisible() && menu->isEnabled() && QKeySequence::mnemonic(menu->text()) == pressed)
                return true;
        }
    }
    return false;
}

// Where a key held on its way to `receiver` goes back: the window the widget is in, which routes it as it
// routes the window system's keys.
QObject* windowOf(QObject* receiver)
{
    if (receiver->isWidgetType()) {
        if (QWindow* window = static_cast<QWidget*>(receiver)->window()->windowHandle())
            return window;
    }
    return receiver;
}

} // namespace

void HeldInput::letQuitKeysThrough(const QList<QKeySequence>& keys)
{
    quitKeys() = keys;
}

HeldInput::HeldInput(QWidget* field, std::function<void()> ending) : field_(field), ending_(std::move(ending))
{
    QtHooks::take(QtHooks::EventPlace::heldInput, this);
}

HeldInput::~HeldInput()
{
    QtHooks::leave(QtHooks::EventPlace::heldInput, this);
    for (Held& held : held_) {
        QObject* receiver = held.receiver;
        if (receiver == nullptr)
            continue;
        switch (held.kind) {
        case Kind::event:
            QCoreApplication::postEvent(receiver, held.event.release());
            break;
        case Kind::close:
            // As it was asked for: a window the window system closes, a widget the program closes. (Called
            // from the application: a call posted to a widget's window would reach the widget.)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [receiver = QPointer(receiver)] {
                    if (auto* window = qobject_cast<QWindow*>(receiver))
                        window->close();
                    else if (auto* widget = qobject_cast<QWidget*>(receiver))
                        widget->close();
                },
                Qt::QueuedConnection);
            break;
        case Kind::quit:
            // Once the windows closed before it are gone: their close, given back, posts their deletion,
            // which a quit at once would leave undone.
            QMetaObject::invokeMethod(
                receiver,
                [] {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
            break;
        case Kind::deletion:
            receiver->deleteLater();
            break;
        }
    }
}

bool HeldInput::eventFilter(QObject* receiver, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (receiver->isWindowType() || quits(*key) || isMenu(receiver) || opensAMenu(receiver, *key))
            return false;
        // Taken, so no shortcut acts now: the key, given back, asks again.
        event->accept();
        return true;
    }
    case QEvent::Shortcut:
        if (quitKeys().contains(static_cast<QShortcutEvent*>(event)->key()) || isMenu(receiver))
            return false;
        held_.push_back({Kind::event, receiver, std::unique_ptr<QEvent>(InputTime::heldCopy(event))});
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (receiver->isWindowType() || isMenu(receiver))
            return false;
        // Given back to its window, which hands it to the focus then, as a key typed then would go: to a
        // menu a key given back before it opened, to the field a Tab given back before it moved to.
        held_.push_back(
            {Kind::event, windowOf(receiver), std::unique_ptr<QEvent>(InputTime::heldCopy(event))});
        return true;
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        // Held where it reaches a widget: on its way to a window it is handed on (to the focus, or the widget
        // under the pointer), and the accessibility bridge, listening there, hears a key first.
        if (receiver->isWindowType() || isMenu(receiver))
            return false;
        held_.push_back({Kind::event, receiver, std::unique_ptr<QEvent>(InputTime::heldCopy(event))});
        return true;
    case QEvent::Close:
        if (!receiver->isWidgetType() && !receiver->isWindowType())
            return false;
        // Refused for now, so the window stays (with its widgets under the caller), and closed afterwards.
        event->ignore();
        held_.push_back({Kind::close, receiver, nullptr});
        if (fieldsWindow(receiver) && ending_)
            ending_();
        return true;
    case QEvent::Quit:
        if (receiver != QCoreApplication::instance())
            return false;
        event->ignore();
        held_.push_back({Kind::quit, receiver, nullptr});
        if (ending_)
            ending_();
        return true;
    case QEvent::DeferredDelete:
        if (!aroundField(receiver))
            return false;
        held_.push_back({Kind::deletion, receiver, nullptr});
        return true;
    default:
        return false;
    }
}

bool HeldInput::aroundField(QObject* receiver) const
{
    if (field_ == nullptr || !receiver->isWidgetType())
        return false;
    const auto* widget = static_cast<QWidget*>(receiver);
    return widget == field_ || widget->isAncestorOf(field_);
}

bool HeldInput::fieldsWindow(QObject* receiver) const
{
    if (field_ == nullptr)
        return false;
    QWidget* window = field_->window();
    return receiver == window || receiver == window->windowHandle();
}

} // namespace velmo
