// Where the keyboard focus goes when a card of the FT8 / FT4 page redraws under it. A key acts only on what
// the operator chose: a control that stays keeps the focus, a control of the same item (a message, a cycle,
// a hunt target) rebuilt in its place takes it over, and otherwise a control of the same card that acts on
// no item does, never Qt's next control in the Tab chain, which may be another item's action or another
// card far down the page.
#pragma once

#include <QString>
#include <initializer_list>

class QWidget;

namespace velmo::FocusKeeping
{

// The control holding the keyboard focus when it is `scope` or lies inside it, else null.
QWidget* focusIn(QWidget* scope);

// Shown (as far as its window goes) and enabled, so it can hold the focus.
bool canHold(const QWidget* control);

// Gives the focus to the first of `heirs` that can hold it; false when none can.
bool passTo(std::initializer_list<QWidget*> heirs);

// Names the item a run-time-built control belongs to (set on the item's row or button).
void setItemKey(QWidget* itemWidget, const QString& key);

// Before `leaving` (a control or a row of them) is hidden or deleted: when it holds the focus, the focus
// moves to the control of the same item and object name under `newItems`, else to the first of `fallbacks`
// that can hold it. Returns whether the focus moved.
bool handOver(QWidget* leaving, QWidget* newItems, std::initializer_list<QWidget*> fallbacks);

// Controls built at run time, and those a page puts into another widget's slots later, join the end of
// the window's Tab chain, and a widget moved in its layout keeps its place in it. This puts the focusable
// controls under `container`, in the order its layouts show them, right after the last focusable control
// before `container` on screen, and their children in the same order, so Tab and a screen reader follow
// the screen.
void chainInPlace(QWidget* container);

} // namespace velmo::FocusKeeping
