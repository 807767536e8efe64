#include "logbook/ui/logbook_page_view.h"

#include "logbook/logbook_display.h"
#include "logbook/logbook_window_controller.h"
#include "logbook/ui/logbook_add_card.h"
#include "logbook/ui/logbook_contact_list.h"
#include "logbook/ui/logbook_file_actions.h"
#include "logbook/ui/logbook_filter_bar.h"
#include "logbook/ui/logbook_row_button.h"
#include "logbook/ui/logbook_widgets.h"
#include "support/ui/accessible_text.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/outcome_on_arrival.h"
#include "support/ui/page_frame.h"
#include "support/ui/style.h"
#include "support/ui/told_once_per_turn.h"
#include "support/ui/work_title.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

namespace velmo
{

using namespace LogbookWidgets;

LogbookPageView::LogbookPageView(LogbookWindowController& controller, QWidget* parent)
    : Page(parent), controller_(controller), removalOutcomesSeen_(controller.state.removalOutcomes),
      addOutcomesSeen_(controller.state.addOutcomes)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(
        notice(QStringLiteral("Local logbook"),
               QStringLiteral("Record contacts on this Mac. A contact is a manual note; it is not verified "
                              "against a radio or sent to a network service."),
               this));
    addCard_ = new LogbookAddCard(controller_);
    column->addWidget(card(addCard_, this));

    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(12);
    auto* header = new QHBoxLayout;
    contactCount_ = new QLabel(list);
    contactCount_->setObjectName("contactCount");
    Style::headline(contactCount_);
    reload_ =
        button(QStringLiteral("Reload contacts"), QStringLiteral("arrow.clockwise"), "reloadContacts", list);
    reloadTitle_ = new WorkTitle(reload_, reload_->text(), QStringLiteral("Reading…"));
    connect(reload_, &QPushButton::clicked, &controller_, &LogbookWindowController::reloadLogbook);
    header->addWidget(contactCount_);
    header->addStretch(1);
    header->addWidget(reload_);
    listColumn->addLayout(header);
    filters_ = new LogbookFilterBar(controller_, list);
    listColumn->addWidget(filters_);
    matchingCount_ = caption(QString(), true, list);
    matchingCount_->setObjectName("matchingCount");
    listColumn->addWidget(matchingCount_);
    fileActions_ = new LogbookFileActions(controller_, list);
    listColumn->addWidget(fileActions_);
    list_ = new LogbookContactList(controller_, list);
    listColumn->addWidget(list_);
    column->addWidget(card(list, this));
    column->addStretch(1);
    rests_.setScope(this, addCard_->statusLine());

    connect(&controller_, &LogbookWindowController::changed, this, &LogbookPageView::refresh);
    refresh();
}

void LogbookPageView::redrawAway()
{
    // Drawn unheard, the rows built in parts, so the first show of a loaded logbook builds none and moves
    // nothing; its outcomes are kept for the next show's status line, which tells them.
    LogbookPageState& shared = controller_.state;
    const QString statusLine = shared.statusWhileAway.redrawn(shared.removalOutcomes + shared.addOutcomes +
                                                                  controller_.files.outcomeCount(),
                                                              shared.statusSentence(), true);
    const LogbookView view = controller_.view();
    drawAroundList(statusLine, view);
    rests_.redrawn(statusLine, false);
    list_->prepare(view.page);
}

void LogbookPageView::drawAroundList(const QString& statusLine, const LogbookView& view)
{
    const LogbookPageState& state = controller_.state;
    addCard_->refresh(statusLine);
    // Before the first read has answered the counts are not known: no number is shown, never 0.
    const bool read = state.logbookContactsRead;
    syncText(contactCount_, read ? AppLocalization::message(QStringLiteral("Contacts · %lld"),
                                                            {qint64(state.logbookContacts.size())})
                                 : QStringLiteral("Contacts"));
    reload_->setEnabled(!controller_.logbookImportInProgress() && !state.editingQSOID);
    reloadTitle_->setWorking(controller_.reading());
    filters_->refresh(view);
    syncText(matchingCount_, read ? AppLocalization::message(QStringLiteral("Matching contacts · %lld"),
                                                             {qint64(view.matchingCount)})
                                  : QStringLiteral("Matching contacts"));
    fileActions_->refresh();
    // The list is spoken as the count of what it lists, with what the status line says (the page's last
    // outcome: a removal, an import), as the focus lands there after one: both are current before the focus
    // moves.
    syncAccessibleName(list_, matchingCount_->text());
    syncAccessibleDescription(list_, statusLine);
    // A look-up or a draft from another page opens this one: the page says what it came to, for the window
    // to speak where the focus lands on arrival.
    const QString lookup =
        view.lookupSentenceShown
            ? LogbookDisplay::lookupSentence(state.logbookLookupCall) + u' ' + matchingCount_->text()
            : QString();
    syncAccessibleDescription(this, state.logbookDraftArrival.isEmpty() ? lookup : state.logbookDraftArrival);
}

void LogbookPageView::redraw()
{
    LogbookPageState& shared = controller_.state;
    // One landing while the line is unread keeps the one before it, if that one is still true.
    const QString statusLine = shared.statusWhileAway.redrawn(
        shared.removalOutcomes + shared.addOutcomes + controller_.files.outcomeCount(),
        shared.statusSentence(), false, ToldOncePerTurn::unread(addCard_->statusLine(), false));
    // The keeper holds the focus where it is while controls under it are switched off or hidden, so it
    // moves once, to where the redraw gives it.
    const FocusKeeper focus(this);
    const LogbookContactList::FocusNote listFocus = list_->noteFocus(focus.noted());
    const LogbookPageState& state = controller_.state;
    const LogbookView view = controller_.view();
    drawAroundList(statusLine, view);
    list_->refresh(view.page);
    syncRemovalDialog();
    settleFocus(focus, listFocus);
    // A removal or a save heard on no control (the focus elsewhere, or on a control waiting for its own) is
    // the status line's: in the words it already shows, it is told anew.
    QWidget* focused = QApplication::focusWidget();
    const bool heardOnAControl = focused != nullptr && isAncestorOf(focused) && !waits(focused);
    const bool outcomeCame =
        state.removalOutcomes != removalOutcomesSeen_ || state.addOutcomes != addOutcomesSeen_;
    rests_.redrawn(statusLine, outcomeCame && !heardOnAControl);
    removalOutcomesSeen_ = state.removalOutcomes;
    addOutcomesSeen_ = state.addOutcomes;
    // A contact removed here is forgotten once it is gone, or once its removal was refused.
    for (auto id = removedHere_.begin(); id != removedHere_.end();) {
        const bool listed = std::any_of(state.logbookContacts.begin(), state.logbookContacts.end(),
                                        [&](const LocalQSO& contact) { return contact.id == *id; });
        const bool pending = state.queuedRemovals.contains(*id) || state.pendingQSODelete == *id;
        id = !listed || (!pending && !controller_.removing()) ? removedHere_.erase(id) : std::next(id);
    }
    if (!controller_.logbookImportInProgress())
        mergeHold_.reset();
}

void LogbookPageView::settleFocus(const FocusKeeper& focus, const LogbookContactList::FocusNote& listFocus)
{
    QWidget* noted = focus.noted();
    if (noted == nullptr)
        return;
    // The import button pressed keeps the focus while its merge runs, switched off; the focus moves once,
    // when the merge has ended, to the list that then says the result (or stays, when a failed merge
    // leaves the button on).
    if (controller_.logbookImportInProgress() && fileActions_->isAncestorOf(noted)) {
        if (!mergeHold_)
            mergeHold_.emplace(noted);
        return;
    }
    QList<QWidget*> candidates;
    const LogbookPageState& state = controller_.state;
    if (list_->isAncestorOf(noted)) {
        // Removals are this window's own: confirmed in its dialog, queued, or just delivered.
        const std::optional<QUuid>& contact = listFocus.contact;
        const bool delivered =
            contact && state.lastRemovalID == contact && state.removalOutcomes != removalOutcomesSeen_;
        const bool removedHere = contact && (removedHere_.contains(*contact) ||
                                             state.queuedRemovals.contains(*contact) || delivered);
        const bool gone = list_->contactGone(listFocus);
        using Heir = LogbookContactList::Heir;
        candidates = list_->focusCandidates(listFocus, removedHere ? Heir::sameAction : Heir::edit);
        if (removedHere && gone) {
            // A contact the operator removed here hands the focus to its nearest neighbour, or, when none
            // is left, to the page's first control; the removal is told where it lands.
            candidates << firstControl();
            const auto lands = std::find_if(candidates.begin(), candidates.end(), &canTakeFocus);
            // Landing on a control whose own action waits, it keeps saying that; the status line has it.
            if (lands != candidates.end() && !waits(*lands))
                sayOutcomeOnArrival(*lands, removalOutcome(*contact));
        } else if (delivered && noted == list_->removeButtonOf(*contact)) {
            // Refused: the contact stays, and its Remove, which kept the focus, says why.
            sayOutcomeInPlace(noted, state.lastRemovalOutcome);
        } else if (list_->movesOffNotedControl(listFocus) && !candidates.isEmpty() &&
                   canTakeFocus(candidates.first())) {
            // An edit opened or closed takes the focus off the pressed button; the line saying how it went
            // may be out of view, so the control the focus lands on says it.
            sayOutcomeOnArrival(candidates.first(), state.statusSentence());
        } else {
            tellAnotherActionsOutcome();
        }
    } else {
        candidates << noted;
        if (addCard_->isAncestorOf(noted))
            candidates << addCard_->restingPlace();
        else if (filters_->isAncestorOf(noted))
            candidates << filters_->restingPlace();
        tellAnotherActionsOutcome();
    }
    candidates << list_;
    focus.settle(candidates);
}

void LogbookPageView::tellAnotherActionsOutcome()
{
    // A removal or a save that waited behind other writes ends while the operator has moved on (another
    // contact's Remove, the add form, an edit): it is told where the focus rests. Save contact says its own
    // saves itself.
    const LogbookPageState& state = controller_.state;
    Sentence outcome;
    if (state.removalOutcomes != removalOutcomesSeen_)
        outcome = state.lastRemovalOutcome;
    else if (state.addOutcomes != addOutcomesSeen_ && QApplication::focusWidget() != addCard_->saveButton())
        outcome = state.statusSentence();
    if (!outcome.text.isEmpty())
        rests_.tell(outcome, [this](const QWidget* control) { return waits(control); });
}

bool LogbookPageView::waits(const QWidget* control) const
{
    // Its own action not yet done, a control's description says that alone; the status line tells the rest.
    // The controller's actions know which control each of their presses answers; a row's Remove, refilled
    // with another contact as rows move, shows its own contact's queued removal.
    if (const auto* row = qobject_cast<const LogbookRowButton*>(control); row != nullptr && row->waiting())
        return true;
    return QueuedAction::controlWaits(&controller_, control);
}

QWidget* LogbookPageView::firstControl() const
{
    for (QWidget* next = nextInFocusChain(); next != nullptr && next != this; next = next->nextInFocusChain())
        if (isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && canTakeFocus(next))
            return next;
    return nullptr;
}

QString LogbookPageView::removalOutcome(const QUuid& contact) const
{
    const LogbookPageState& state = controller_.state;
    if (state.removalOutcomes != removalOutcomesSeen_ && state.lastRemovalID == contact)
        return state.lastRemovalOutcome;
    return state.logbookStatus;
}

void LogbookPageView::syncRemovalDialog()
{
    if (!controller_.state.showQSODeleteConfirmation) {
        if (removal_)
            removal_->hide();
        return;
    }
    // Each question is a dialog of its own: one kept hidden between questions was told nothing of its new
    // contact while hidden, and a screen reader, which keeps what it learned of a control, heard the next
    // question name the contact of the one before.
    if (removal_ == nullptr || !removal_->isVisible()) {
        if (removal_ != nullptr)
            removal_->deleteLater();
        auto* question = new QMessageBox(QMessageBox::Warning, QStringLiteral("Remove this contact?"),
                                         QStringLiteral("Remove this contact?"), QMessageBox::Cancel, this);
        question->setObjectName("removalConfirmation");
        question->setInformativeText(
            QStringLiteral("The contact will be removed from this Mac's local logbook."));
        QPushButton* confirm =
            question->addButton(QStringLiteral("Remove contact"), QMessageBox::DestructiveRole);
        confirm->setObjectName("confirmRemoval");
        connect(question, &QMessageBox::finished, this, [this, question, confirm] {
            if (question->clickedButton() == confirm) {
                if (controller_.state.pendingQSODelete)
                    removedHere_.insert(*controller_.state.pendingQSODelete);
                controller_.confirmRemoval();
            } else
                controller_.dismissRemoval();
        });
        removal_ = question;
        confirmRemoval_ = confirm;
    }
    // The visible question names no contact; a screen reader hears which one the answer removes.
    const QList<LocalQSO>& contacts = controller_.state.logbookContacts;
    const auto chosen = std::find_if(contacts.begin(), contacts.end(), [this](const LocalQSO& contact) {
        return contact.id == controller_.state.pendingQSODelete;
    });
    const QString named = chosen != contacts.end() ? LogbookDisplay::spokenRemove(*chosen) : QString();
    // Only a change is told: each redraw (every three seconds) would tell the focused answer again.
    for (QWidget* widget :
         {static_cast<QWidget*>(removal_), static_cast<QWidget*>(removal_->button(QMessageBox::Cancel)),
          static_cast<QWidget*>(confirmRemoval_)})
        syncAccessibleDescription(widget, named);
    if (!removal_->isVisible())
        removal_->open();
}

} // namespace velmo
