// The program's hooks into the toolkit, as one chain of each kind, installed once from one place (the
// start-up's `installProcessHooks`), in the order qt_hooks.cpp declares as data: one accessibility update
// handler, one accessibility factory, one application event filter, one native event filter and one
// activation observer, each running its steps in that order. A step is a plain function of its own module;
// nothing else installs a handler, factory, filter or observer with Qt, and no widget installs a hook of its
// own. What lives only for a while (the input held during a paste) takes its declared place in the chain and
// leaves it.
#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>

class QAbstractNativeEventFilter;
class QAccessibleEvent;
class QAccessibleInterface;
class QEvent;
class QObject;

namespace velmo::QtHooks
{

// Who takes the accessibility updates the controls send: the chain, or a test standing in for the bus that
// runs the same steps itself (the platform a test runs on tells nothing).
enum class Updates { chain, test };

// Installs the chains, once for the process (later calls do nothing); needs the application object.
void install(Updates updates = Updates::chain);

// The steps installed, in the order each chain runs them, as "kind: step" (for tests and a look).
QStringList installed();

// How many times the chains have put a handler, factory, filter or observer in place with Qt: each once.
int installations();

// The places of the application event filter's steps that are filled while something lives.
enum class EventPlace {
    heldInput, // the operator's input held while the window waits for a paste (held_input.h)
    inputTimes // when each input event was typed (input_time.h)
};
// Puts `filter` (its QObject::eventFilter) in `place`, ahead of those already there, until `leave`.
void take(EventPlace place, QObject* filter);
void leave(EventPlace place, QObject* filter);

// The places of the native event filter's steps.
enum class NativePlace {
    keysForAClosedPopup, // keys the server sent to a menu closed meanwhile go to the focus
                         // (keys_after_closed_popup.h)
    keysFromX,           // the X server's time of each key (input_time.h)
    windowManagerClose   // a window manager's close of a window a panel blocks (window_manager_close.h)
};
void take(NativePlace place, QAbstractNativeEventFilter* filter);

// What an accessibility factory step wraps: the interface the steps after it in the chain give the object
// (Qt's own when none does), kept in Qt's cache beside the wrapping one.
class Inner
{
  public:
    Inner(QObject* object, std::size_t next) : object_(object), next_(next) {}
    QAccessibleInterface* operator()() const;

  private:
    QObject* object_;
    std::size_t next_;
};

} // namespace velmo::QtHooks
