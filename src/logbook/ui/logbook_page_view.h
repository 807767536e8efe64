#pragma once

#include "logbook/ui/logbook_contact_list.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/outcome_where_focus_rests.h"
#include "support/ui/page.h"

#include <QSet>
#include <optional>

class QLabel;
class QMessageBox;
class QPushButton;

namespace velmo
{

class LogbookAddCard;
class LogbookFileActions;
class LogbookFilterBar;
class LogbookWindowController;
class WorkTitle;
struct LogbookView;

// The Logbook page: the header, the add-contact card and the contact list card with its filters, file
// actions and paged rows. It draws the window's logbook state and calls the controller's actions.
class LogbookPageView : public Page
{
    Q_OBJECT
  public:
    explicit LogbookPageView(LogbookWindowController& controller, QWidget* parent = nullptr);

  protected:
    void redraw() override;
    void redrawAway() override;

  private:
    // The page's lines and buttons around the list, from the state: drawn away too, so none holds a stale
    // text and a show changes nothing above the rows.
    void drawAroundList(const QString& statusLine, const LogbookView& view);
    void syncRemovalDialog();
    // Keeps the focus on what the operator chose, else on a control of the same card that acts on no contact.
    void settleFocus(const FocusKeeper& focus, const LogbookContactList::FocusNote& listFocus);

    LogbookWindowController& controller_;
    LogbookAddCard* addCard_;
    QLabel* contactCount_;
    QPushButton* reload_;
    // "Reload contacts" reads "Reading…" while the logbook is read.
    WorkTitle* reloadTitle_;
    LogbookFilterBar* filters_;
    QLabel* matchingCount_;
    LogbookFileActions* fileActions_;
    LogbookContactList* list_;
    QMessageBox* removal_ = nullptr;
    QPushButton* confirmRemoval_ = nullptr;
    // A removal or a save delivered just now, said where the focus rests unless that control says it itself.
    void tellAnotherActionsOutcome();
    // `control`'s own action waits or runs (a queued removal's Remove, a save or an export under way).
    bool waits(const QWidget* control) const;
    // Where the focus goes on an emptied list: the page's first control.
    QWidget* firstControl() const;
    // The removal outcome of `contact` when one has come since the last redraw, else the status line.
    QString removalOutcome(const QUuid& contact) const;

    QSet<QUuid> removedHere_; // contacts the operator confirmed removing on this page, not yet gone
    quint64 removalOutcomesSeen_ = 0;
    quint64 addOutcomesSeen_ = 0;
    OutcomeWhereFocusRests rests_;

    // Keeps the focus on the pressed import button while its merge runs.
    std::optional<FocusHold> mergeHold_;
};

} // namespace velmo
