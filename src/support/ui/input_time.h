// When the input a field's change comes from was typed, against when the field last told an outcome, both
// on this process's clock. Keys typed while a paste waits for its text are held and played back after it
// (held_input.h), each marked with when it was typed: a change they make was typed before the paste's
// outcome was known, so it never takes that outcome back. Other input is timed by the window system's own
// clock (QInputEvent::timestamp), matched to the process's by the least gap seen between an event's time and
// its arrival (an event held up only arrives later).
#pragma once

#include <QtGlobal>

class QEvent;
class QObject;

namespace velmo::InputTime
{

// From now on the times of the operator's input are watched (once for the process, as the hooks go in:
// support/ui/qt_hooks.h).
void watch();

// `field` tells an outcome now.
void noteOutcome(QObject* field);

// Whether the change being made now comes from input typed after `field` last told an outcome. A change
// from no timed input (the accessibility interface, a synthesized key) is a change now; so is any change
// while the times are unknown (no timed input seen yet). Input played back after a wait was typed before
// whatever was told once it was held.
bool typedAfterOutcome(const QObject* field);

// This process's clock, as input times are kept: microseconds of the steady clock.
qint64 now();

// When the input being handled now was typed, on this process's clock (0: none is, or it came with no
// time).
qint64 currentInput();

// The event held now, to be played back after a wait: a copy of it that carries when it was typed (its
// own time, the time of the key from X a bridge's copy without one stands for, or at the latest now).
QEvent* heldCopy(QEvent* event);

// While it lives, a change made comes from input typed at `typedAt` (a paste's keys, whose change comes
// after its own wait for the text).
class Typed
{
  public:
    explicit Typed(qint64 typedAt);
    ~Typed();
    Typed(const Typed&) = delete;
    Typed& operator=(const Typed&) = delete;

  private:
    qint64 before_;
};

} // namespace velmo::InputTime
