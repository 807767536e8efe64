#include "logbook/ui/logbook_page_view.h"

#include "logbook/logbook_display.h"
#include "logbook/logbook_window_controller.h"
#include "logbook/ui/logbook_add_card.h"
#include "logbook/ui/logbook_contact_list.h"
#include "logbook/ui/logbook_file_actions.h"
#include "logbook/ui/logbook_filter_bar.h"
#include "logbook/ui/logbook_widgets.h"
#include "support/ui/accessible_text.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/outcome_on_arrival.h"
#include "support/ui/page_frame.h"
#include "support/ui/style.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

namespace velmo
{

using namespace LogbookWidgets;

LogbookPageView::LogbookPageView(LogbookWindowController& controller, QWidget* parent)
    : Page(parent), controller_(controller)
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

    connect(&controller_, &LogbookWindowController::changed, this, &LogbookPageView::refresh);
    refresh();
}

void LogbookPageView::refresh()
{
    // Put away by the window, the page is drawn again when it is shown.
    if (testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden())
        return;
    // The keeper holds the focus where it is while controls under it are switched off or hidden, so it
    // moves once, to where the redraw gives it.
    const FocusKeeper focus(this);
    const LogbookContactList::FocusNote listFocus = list_->noteFocus(focus.noted());
    const LogbookPageState& state = controller_.state;
    const LogbookView view = controller_.view();
    addCard_->refresh();
    syncText(contactCount_, AppLocalization::message(QStringLiteral("Contacts · %lld"),
                                                     {qint64(state.logbookContacts.size())}));
    reload_->setEnabled(!state.logbookImportInProgress && !state.editingQSOID);
    filters_->refresh(view);
    syncText(matchingCount_, AppLocalization::message(QStringLiteral("Matching contacts · %lld"),
                                                      {qint64(view.matchingCount)}));
    fileActions_->refresh();
    list_->refresh(view.page);
    // The list is spoken as the count of what it lists, with the page's last outcome (a removal, an
    // import), as the focus lands there after one: both are current before the focus moves.
    syncAccessibleName(list_, matchingCount_->text());
    syncAccessibleDescription(list_, state.logbookStatus);
    // A look-up or a draft from another page opens this one: the page says what it came to, for the window
    // to speak where the focus lands on arrival.
    const QString lookup =
        view.lookupSentenceShown
            ? LogbookDisplay::lookupSentence(state.logbookLookupCall) + u' ' + matchingCount_->text()
            : QString();
    syncAccessibleDescription(this, state.logbookDraftArrival.isEmpty() ? lookup : state.logbookDraftArrival);
    syncRemovalDialog();
    settleFocus(focus, listFocus);
    if (!state.logbookImportInProgress)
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
    if (controller_.state.logbookImportInProgress && fileActions_->isAncestorOf(noted)) {
        if (!mergeHold_)
            mergeHold_.emplace(noted);
        return;
    }
    QList<QWidget*> candidates;
    if (list_->isAncestorOf(noted)) {
        // A contact the operator removed here leaves the focus on the list, which says the removal; one
        // that went otherwise hands it to the nearest contact.
        const bool removedHere = listFocus.contact && listFocus.contact == removedHere_;
        candidates = list_->focusCandidates(listFocus, !removedHere);
        // An edit opened or closed takes the focus off the pressed button; the line saying how it went may
        // be out of view, so the control the focus lands on says it.
        if (list_->movesOffNotedControl(listFocus) && !candidates.isEmpty() &&
            canTakeFocus(candidates.first()))
            sayOutcomeOnArrival(candidates.first(), controller_.state.logbookStatus);
    } else {
        candidates << noted;
        if (addCard_->isAncestorOf(noted))
            candidates << addCard_->restingPlace();
        else if (filters_->isAncestorOf(noted))
            candidates << filters_->restingPlace();
    }
    candidates << list_;
    focus.settle(candidates);
}

void LogbookPageView::syncRemovalDialog()
{
    if (!controller_.state.showQSODeleteConfirmation) {
        if (removal_)
            removal_->hide();
        return;
    }
    if (!removal_) {
        removal_ = new QMessageBox(QMessageBox::Warning, QStringLiteral("Remove this contact?"),
                                   QStringLiteral("Remove this contact?"), QMessageBox::Cancel, this);
        removal_->setObjectName("removalConfirmation");
        removal_->setInformativeText(
            QStringLiteral("The contact will be removed from this Mac's local logbook."));
        confirmRemoval_ = removal_->addButton(QStringLiteral("Remove contact"), QMessageBox::DestructiveRole);
        confirmRemoval_->setObjectName("confirmRemoval");
        connect(removal_, &QMessageBox::finished, this, [this] {
            if (removal_->clickedButton() == confirmRemoval_) {
                removedHere_ = controller_.state.pendingQSODelete;
                controller_.confirmRemoval();
            } else
                controller_.dismissRemoval();
        });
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
