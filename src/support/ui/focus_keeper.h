#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace velmo
{

// The keyboard focus across a redraw. A page notes what held the focus before it redraws and settles it
// afterwards: the focus stays on the control that acts on the same thing, else it goes to a control that
// acts on no item. Qt alone would hand it to whatever comes next in the Tab chain (often another row's
// button, or the sidebar), so the operator's next key would act on something nobody chose.
class FocusKeeper
{
  public:
    // Notes the widget of `scope` that holds the focus, or gets it back when its window is active again
    // (a dialog of the page may be open).
    explicit FocusKeeper(QWidget* scope);

    // What held the focus inside the scope; null when the focus was elsewhere.
    QWidget* noted() const { return noted_; }

    // Gives the focus to the first of `candidates` that can take it: first the control that now acts on
    // what the noted one acted on, then controls that act on no item. Does nothing when the focus was
    // outside the scope.
    void settle(const QList<QWidget*>& candidates) const;

    // Shown, enabled, and in a window: a key pressed on it acts.
    static bool canTake(const QWidget* widget);

  private:
    // Scrolls the nearest scroll area to `widget` when none of it is in view.
    static void bringIntoView(QWidget* widget);

    QPointer<QWidget> noted_;
};

// Tab visits `widgets` one after the other in the given order (the order on screen); widgets created
// later, such as rows built at run time, otherwise come last.
void chainTabOrder(const QList<QWidget*>& widgets);

// Sibling widgets `siblings` are read by a screen reader in the given order: the accessibility tree lists
// children in the order they were added, which rows moved or built at run time do not keep.
void orderSiblings(const QList<QWidget*>& siblings);

} // namespace velmo
