// Where the keyboard focus goes when a page redraws under it, and the order Tab and a screen reader take.
// A key acts only on what the operator chose: the control that stays keeps the focus, the control of the
// same item rebuilt in its place takes it over, and otherwise a control of the same card that acts on no
// item does (the list, the card's heading, the counterpart button). Qt alone would hand it to whatever
// comes next in the Tab chain (often another row's button, or the sidebar), or to nothing.
//
// Which call:
// - a page that redraws many controls at once: a `FocusKeeper` before, `settle()` after (with
//   `sameItemIn()` first among the candidates when rows are rebuilt, `namesakeIn()` when every control is
//   built afresh); the keeper holds the focus meanwhile, so it moves once, to where it lands;
// - rows rebuilt without a keeper: a `FocusHold` over them while they are rebuilt;
// - one control (or a row of them) about to be hidden, disabled or deleted: `handFocusOver()` before;
// - a control shown or enabled again that should take back the focus: `giveFocus()`;
// - a button off while its work runs, whose focus waits on the work's status line: `FocusWaitsForWork`,
//   never the hand-over and the return written out;
// - the focus moved off the pressed button to a control that does not report the outcome itself:
//   `sayOutcomeOnArrival()` (support/ui/outcome_on_arrival.h) on it first;
// - rows built or refilled at run time: `setFocusItemKey()` on each row, and `putInScreenOrder()` on
//   their container once laid out (or `chainTabOrder()` / `orderSiblings()` where the order is not the
//   layouts').
// Two lists follow their item their own way, on purpose (docs/architecture.md says more); a new page copies
// the calls above, not them:
// - the Logbook's contact list settles a `FocusKeeper`, but its candidates come from
//   `LogbookContactList::noteFocus` / `focusCandidates`: Edit, Save or Cancel, and a paging button turning
//   off move the focus to another control than the one that had it, and rows are refilled by position;
// - the DX Cluster's spot rows are kept by spot identity and never given another spot while focused, so
//   nothing is rebuilt under the focus (a keeper would rebuild up to 100 rows up to four times a second); a
//   focused row whose spot leaves the list hands the focus to the nearest spot with `handFocusOver()`,
//   found by `nearestSurvivor()` (support/ui/nearest_survivor.h), as the decoded-message lists find theirs.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

namespace velmo
{

// Shown (as far as its window goes) and enabled: a key pressed on it acts.
bool canTakeFocus(const QWidget* control);

// The control holding its window's keyboard focus when it is `scope` or lies inside it, else null. The
// window's, not the application's: a dialog of the page may be open.
QWidget* focusedIn(QWidget* scope);

// Gives the focus to the first of `heirs` that can take it, scrolled into view; false when none can.
bool giveFocus(const QList<QWidget*>& heirs);

// Names the item a run-time-built row or button acts on, so the focus can follow the item when the row
// is rebuilt.
void setFocusItemKey(QWidget* itemWidget, const QString& key);

// Before `leaving` (a control or a row of them) is hidden, disabled or deleted: when it holds the focus,
// the focus moves to the control of the same item and object name under `newItems` (may be null), else to
// the first of `fallbacks` that can take it. Returns whether the focus moved.
bool handFocusOver(QWidget* leaving, QWidget* newItems, const QList<QWidget*>& fallbacks);

// Controls turned on and off together, such as Start and Stop: those turning on are enabled first, then a
// focused one turning off hands the focus to the first of its heirs that can take it, then the rest turn
// off. So the focus moves from a button to its counterpart, never down the Tab chain.
struct EnabledSwitch {
    QWidget* control;
    bool enabled;
    QList<QWidget*> heirs;
};
void switchKeepingFocus(const QList<EnabledSwitch>& switches);

// A button switched off while its work runs: the focus it held waits on the first of `waitOn` that can
// take it (the line reporting the work, the card's heading) and comes back when the button is on again,
// only if it still waits there: the operator may have moved on. One object per card; at most one of its
// buttons holds the focus at a time.
class FocusWaitsForWork
{
  public:
    void switchControl(QWidget* control, bool enabled, const QList<QWidget*>& waitOn);

  private:
    QPointer<QWidget> waitsFor_; // the control whose focus waits
};

// While a hold over `scope` lives, a control of the scope that holds the focus keeps it when it is hidden
// or disabled. Qt alone hands it down the Tab chain at once (to each next row's button, then the sidebar),
// and a screen reader starts to speak every stop; held, the focus moves only when the caller gives it, so
// it moves once, to where it lands, and a control that stays keeps it with no focus event at all.
// - It works inside a `Page`, which skips Qt's hand-over while a hold covers its focused control.
// - Old rows go with `deleteLater()`: a control deleted at once drops the focus before it can be given, and
//   so does a container disabled with the focus inside (Qt clears it without asking the page): hand the
//   focus over first (`handFocusOver`).
// - When the hold ends and the focus rests on a control that cannot take it (nobody gave it on), it goes
//   to the next Tab stop, as Qt would have moved it: never to nowhere.
// Holds nest; each ends with its object.
class FocusHold
{
  public:
    explicit FocusHold(QWidget* scope);
    ~FocusHold();
    FocusHold(const FocusHold&) = delete;
    FocusHold& operator=(const FocusHold&) = delete;

    // Whether a hold keeps the focus of `page` where it is: the page then skips Qt's hand-over.
    static bool holds(QWidget* page);
    // The operator pressed Tab or Shift+Tab: every live hold lets the focus go where the key takes it.
    static void releaseAll();
    // A step of the application's event filter (support/ui/qt_hooks.h): an operator's Tab or Shift+Tab
    // while holds live releases them all; the key goes on.
    static bool takesOperatorKey(QObject* receiver, QEvent* event);

  private:
    // Whether a live hold covers `focused`, the control holding its window's focus.
    static bool covered(QWidget* focused);

    QPointer<QWidget> scope_;
    mutable bool released_ = false;
};

// The focus across a redraw that replaces or moves many controls at once. While the keeper lives, the
// focus is held (see FocusHold) when it was inside the scope.
class FocusKeeper
{
  public:
    // Notes the widget of `scope` that holds the focus, and the item it acts on.
    explicit FocusKeeper(QWidget* scope);

    // What held the focus inside the scope; null when the focus was elsewhere or that widget is gone.
    QWidget* noted() const { return noted_; }

    // The control under `newItems` of the same kind and object name as the noted one that acts on the
    // same item (see setFocusItemKey) and can take the focus; null when there is none.
    QWidget* sameItemIn(QWidget* newItems) const;

    // For a redraw that builds its controls afresh: the control under `newItems` of the same kind and
    // object name as the noted one, acting on the same item when that one acted on one, that can take the
    // focus; null when there is none (or the noted control had neither name nor item).
    QWidget* namesakeIn(QWidget* newItems) const;

    // When the focus was inside the scope (also when its control has gone since), gives it to the first
    // of `candidates` that can take it: first the control that now acts on what the noted one acted on,
    // then controls that act on no item.
    void settle(const QList<QWidget*>& candidates) const;

  private:
    QPointer<QWidget> noted_;
    std::optional<FocusHold> hold_; // only when the focus was inside the scope
    QString itemKey_;
    QString objectName_;
    const QMetaObject* kind_ = nullptr;
};

// Controls built at run time, and those put into another widget's slots later, join the end of the
// window's Tab chain and of their parent's children (the order a screen reader reads). This puts the
// controls under `container` in the order its layouts show them, for both, right after the last control
// Tab stops at before `container` on screen.
void putInScreenOrder(QWidget* container);

// Widgets just added to a shown container appear only on the event loop's next turn; this shows those not
// hidden on purpose now, so the focus can move to one of them in the same redraw.
void showAddedWidgets(QWidget* container);

// Tab visits `widgets` one after the other in the given order (the order on screen).
void chainTabOrder(const QList<QWidget*>& widgets);

// The sibling widgets `siblings` are read by a screen reader in the given order.
void orderSiblings(const QList<QWidget*>& siblings);

} // namespace velmo
