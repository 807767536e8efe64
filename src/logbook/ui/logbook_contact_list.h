#pragma once

#include "logbook/logbook_search.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmo
{

class LogbookWindowController;
class LogbookContactRow;
class LogbookEditForm;
class RowsNearView;

// Paging controls, above and below the rows.
class LogbookPageControls : public QWidget
{
    Q_OBJECT
  public:
    LogbookPageControls(LogbookWindowController& controller, QWidget* parent = nullptr);
    void refresh(const LogbookPage<LocalQSO>& page);
    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }

  private:
    LogbookWindowController& controller_;
    QPushButton* previous_;
    QLabel* position_;
    QPushButton* next_;
    qsizetype shownIndex_ = 0;
};

// The list of the Logbook page: the empty texts, or the rows of the current page between paging controls.
// Rows are kept and refilled, so a redraw builds no widgets once a full page has been shown. While the page
// keeps its order (a contact removed, added or changed) each row keeps showing its contact, moved to its new
// place: nothing is told anew of the rows around the change, and the focus handed to a neighbour really
// moves. A page turned or reordered refills the rows by position. Because a row may then show another
// contact, the focus follows the contact, not the row; the list itself is where the focus rests when
// nothing else can take it, since a key pressed on it acts on nothing.
class LogbookContactList : public QWidget
{
    Q_OBJECT
  public:
    LogbookContactList(LogbookWindowController& controller, QWidget* parent = nullptr);
    void refresh(const LogbookPage<LocalQSO>& page);
    // While the list is away: builds the rows `page` needs a few per turn of the event loop, so the list
    // is ready when it is shown and the window keeps answering meanwhile. The page's refresh on showing
    // draws the rest.
    void prepare(const LogbookPage<LocalQSO>& page);

    // What a focused control of the list acts on, noted before a redraw.
    struct FocusNote {
        enum class Control { none, edit, remove, form, previous, next };
        QPointer<QWidget> widget;
        Control control = Control::none;
        std::optional<QUuid> contact;      // for a row's buttons and the edit form
        qsizetype row = -1;                // for a row's buttons: its place among the rows shown
        QList<QUuid> shown;                // for a row's buttons: the contacts shown then, in order
        qsizetype page = 0;                // the page shown then
        qsizetype formControl = -1;        // for the edit form: its place in the form's keyboard order
        QPointer<LogbookPageControls> bar; // for the page buttons
    };
    FocusNote noteFocus(QWidget* focused) const;
    // What a row's button whose contact went hands the focus to: nothing, the nearest contact's Edit, or
    // its button of the same action.
    enum class Heir { none, edit, sameAction };
    // After the redraw: the controls that now act on what the noted one did, best first (may be empty). A
    // row's button whose contact went gives the nearest contact still shown (below first, then above), or
    // the row now in its place, as `heir` says.
    QList<QWidget*> focusCandidates(const FocusNote& note, Heir heir) const;
    // Whether the contact a noted row's button acted on is no longer shown.
    bool contactGone(const FocusNote& note) const;
    // The Remove of `contact` when it is shown.
    QWidget* removeButtonOf(const QUuid& contact) const;
    // Whether those take the focus off the noted control to another of its contact: Edit to the form
    // opened under it, Save or Cancel back to the contact's Edit. Where it lands then says the outcome.
    bool movesOffNotedControl(const FocusNote& note) const;

  private:
    QList<QWidget*> candidatesFor(const FocusNote& note, Heir heir) const;
    void prepareSome();
    LogbookContactRow* rowShowing(const QUuid& contact) const;
    // The row of the contact nearest to the noted one still shown, else the row now in its place.
    LogbookContactRow* nearestRow(const FocusNote& note) const;
    // The rows for `items` in their order, then those left over: rows showing a contact of `items` keep it
    // while the page keeps its order; a row holding the focus is refilled last.
    QList<LogbookContactRow*> rowsFor(const QList<LocalQSO>& items);
    // The layout and the reading order follow `rows_`; true when a row moved.
    bool placeRows();
    // The edit form to show in `row`: the open one where it stands, else one built there.
    LogbookEditForm* formIn(LogbookContactRow* row);
    // Tab walks the page buttons, the rows and the edit form where it is shown, in screen order.
    void chainTabOrder();

    LogbookWindowController& controller_;
    QLabel* empty_;
    LogbookPageControls* top_;
    LogbookPageControls* bottom_;
    QWidget* rowsHolder_;
    QVBoxLayout* rowsLayout_;
    QList<LogbookContactRow*> rows_;
    // The first rows show the page's contacts (some kept hidden in their place, away from the view); the
    // others are out of use, hidden.
    qsizetype usedRows_ = 0;
    RowsNearView* nearView_;
    std::optional<LogbookPage<LocalQSO>> preparing_;
    bool prepareQueued_ = false;
    QPointer<LogbookEditForm> editForm_;
    qsizetype shownPage_ = 0;
    qsizetype chainedRows_ = 0;
    QPointer<QWidget> chainedForm_;
    QPointer<QWidget> chainedFormRow_;
};

} // namespace velmo
