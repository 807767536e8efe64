#include "support/ui/held_input.h"

#include "support/ui/qt_hooks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

namespace velmo
{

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
    case QEvent::ShortcutOverride:
        // Taken, so no shortcut acts now: the key, given back, asks again.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        held_.push_back({Kind::event, receiver, std::unique_ptr<QEvent>(event->clone())});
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
