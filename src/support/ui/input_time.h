// When the input a field's change comes from was typed, against when the field last told an outcome. Keys
// typed while a paste waits for its text are played back after it, each with the time it was typed
// (QInputEvent::timestamp: X's own, or a played-back copy's, which keeps its original's); a change they make
// was typed before the paste's outcome was known, so it does not take that outcome back.
#pragma once

#include <QtGlobal>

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
// while the times are unknown (no timed input seen yet).
bool typedAfterOutcome(const QObject* field);

// The time the input being handled now was typed (0: none is, or it came with no time). A key the
// accessibility bridge gave back as a copy without its time, while a client listens, has its original's.
quint64 currentInput();

// While it lives, a change made comes from input typed at `timestamp` (a paste's keys, whose change comes
// after its own wait for the text).
class Typed
{
  public:
    explicit Typed(quint64 timestamp);
    ~Typed();
    Typed(const Typed&) = delete;
    Typed& operator=(const Typed&) = delete;

  private:
    quint64 before_;
};

} // namespace velmo::InputTime
