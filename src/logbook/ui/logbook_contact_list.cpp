#include "logbook/ui/logbook_contact_list.h"

#include "logbook/logbook_display.h"
#include "logbook/logbook_window_controller.h"
#include "logbook/ui/logbook_contact_row.h"
#include "logbook/ui/logbook_edit_form.h"
#include "logbook/ui/logbook_widgets.h"
#include "support/ui/focus_frame.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/going_away.h"
#include "support/ui/lay_out_ahead.h"
#include "support/ui/nearest_survivor.h"
#include "support/ui/page.h"
#include "support/ui/rows_near_view.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace velmo
{

using namespace LogbookWidgets;

namespace
{
// Rows built per turn of the event loop while the list is away: a few milliseconds' work.
constexpr qsizetype rowsPerTurn = 4;
} // namespace

LogbookPageControls::LogbookPageControls(LogbookWindowController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller)
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    previous_ = button(QStringLiteral("Previous page"), QString(), "previousPage", this);
    position_ = caption(QString(), true, this);
    position_->setObjectName("pagePosition");
    position_->setWordWrap(false);
    position_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    next_ = button(QStringLiteral("Next page"), QString(), "nextPage", this);
    line->addWidget(previous_);
    line->addWidget(position_);
    line->addWidget(next_);
    line->addStretch(1);
    // Moves are relative to the page shown, which may be a clamped request.
    connect(previous_, &QPushButton::clicked, this, [this] { controller_.showPage(shownIndex_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { controller_.showPage(shownIndex_ + 1); });
}

void LogbookPageControls::refresh(const LogbookPage<LocalQSO>& page)
{
    shownIndex_ = page.index;
    const bool editing = controller_.state.editingQSOID.has_value();
    previous_->setEnabled(page.index > 0 && !editing);
    next_->setEnabled(page.index + 1 < page.count && !editing);
    syncText(position_, AppLocalization::message(QStringLiteral("Page %lld/%lld · contacts %lld–%lld"),
                                                 {qint64(page.index + 1), qint64(page.count),
                                                  qint64(page.firstOrdinal), qint64(page.lastOrdinal)}));
}

LogbookContactList::LogbookContactList(LogbookWindowController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller)
{
    setObjectName("contactList");
    // The focus rests on the list when its contact went; the frame shows it there, drawn inside the list's
    // edge, which the rows keep clear of so it covers none of their letters.
    showFocusFrame(this);
    auto* column = new QVBoxLayout(this);
    constexpr int ringClearance = 4;
    column->setContentsMargins(ringClearance, ringClearance, ringClearance, ringClearance);
    column->setSpacing(8);
    empty_ = caption(QString(), true, this);
    empty_->setObjectName("listEmpty");
    column->addWidget(empty_);
    top_ = new LogbookPageControls(controller_, this);
    top_->setObjectName("pageControlsTop");
    column->addWidget(top_);
    rowsHolder_ = new QWidget(this);
    rowsLayout_ = new QVBoxLayout(rowsHolder_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(8);
    column->addWidget(rowsHolder_);
    nearView_ = new RowsNearView(rowsHolder_);
    bottom_ = new LogbookPageControls(controller_, this);
    bottom_->setObjectName("pageControlsBottom");
    column->addWidget(bottom_);
}

void LogbookContactList::refresh(const LogbookPage<LocalQSO>& page)
{
    const LogbookPageState& state = controller_.state;
    shownPage_ = page.index;
    const bool noContacts = state.logbookContacts.isEmpty();
    // Named only while it is to be shown: a hidden line renamed while the contacts arrive in parts is still
    // told, and read late as its last text each time.
    if (page.items.isEmpty())
        syncText(empty_, !state.logbookContactsRead ? LogbookDisplay::readingSentence
                         : noContacts               ? QStringLiteral("No contacts recorded yet.")
                                                    : QStringLiteral("No contacts match these filters."));
    empty_->setVisible(page.items.isEmpty());
    const bool paged = page.count >= 2;
    top_->setVisible(paged);
    bottom_->setVisible(paged);
    if (paged) {
        top_->refresh(page);
        bottom_->refresh(page);
    }
    // A closed form stays hidden in the row it was in until a row takes it for another edit: moving it now,
    // while its Save or Cancel may hold the focus, would take the focus to nowhere (announced as a move).
    const bool editingShown = std::any_of(page.items.begin(), page.items.end(), [&](const LocalQSO& contact) {
        return state.editingQSOID == contact.id;
    });
    if (editForm_ && (!editingShown || !state.editingQSOID))
        editForm_->hide();
    // An empty list hides the rows as a whole and leaves each row as it was: showing a hundred rows one by
    // one when the search matches again costs far more than refilling them.
    rowsHolder_->setVisible(!page.items.isEmpty());
    if (page.items.isEmpty())
        return;
    rows_ = rowsFor(page.items);
    usedRows_ = page.items.size();
    const bool moved = placeRows();
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        if (i < page.items.size()) {
            rows_[i]->setContact(page.items[i]);
            if (state.editingQSOID == page.items[i].id)
                rows_[i]->showForm(formIn(rows_[i]));
        } else {
            // A row out of use takes no place.
            if (!rows_[i]->isHidden())
                rows_[i]->hide();
            if (QSizePolicy policy = rows_[i]->sizePolicy(); policy.retainSizeWhenHidden()) {
                policy.setRetainSizeWhenHidden(false);
                rows_[i]->setSizePolicy(policy);
            }
        }
    }
    nearView_->setRows(QList<QWidget*>(rows_.begin(), rows_.begin() + usedRows_));
    if (moved)
        orderSiblings(QList<QWidget*>(rows_.begin(), rows_.end()));
    if (moved || chainedRows_ != rows_.size() || chainedForm_.data() != editForm_.data() ||
        (editForm_ && chainedFormRow_ != editForm_->parentWidget()))
        chainTabOrder();
}

void LogbookContactList::prepare(const LogbookPage<LocalQSO>& page)
{
    preparing_ = page;
    if (prepareQueued_)
        return;
    prepareQueued_ = true;
    QTimer::singleShot(0, this, &LogbookContactList::prepareSome);
}

void LogbookContactList::prepareSome()
{
    prepareQueued_ = false;
    // Shown meanwhile: the page's own refresh drew it whole.
    if (!preparing_ || Page::inSight(this)) {
        preparing_.reset();
        return;
    }
    // The rows so far, refreshed as a page of that many contacts; the last part is the page itself, so
    // what is left is what any refresh of it leaves.
    const qsizetype wanted = rows_.size() + rowsPerTurn;
    // The rows are laid out as they are built, so the notes are laid out at the widths the show asks for
    // now, a few per turn, not all at the first show.
    if (preparing_->items.size() <= wanted) {
        refresh(*preparing_);
        preparing_.reset();
        layOutAhead(this);
        return;
    }
    LogbookPage<LocalQSO> part = *preparing_;
    part.items = part.items.mid(0, wanted);
    refresh(part);
    layOutAhead(this);
    prepareQueued_ = true;
    QTimer::singleShot(0, this, &LogbookContactList::prepareSome);
}

QList<LogbookContactRow*> LogbookContactList::rowsFor(const QList<LocalQSO>& items)
{
    QHash<QUuid, qsizetype> places;
    places.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        places.insert(items[i].id, i);
    QList<LogbookContactRow*> kept(items.size(), nullptr);
    QList<LogbookContactRow*> free;
    qsizetype last = -1;
    bool inOrder = true;
    for (qsizetype at = 0; at < rows_.size(); ++at) {
        LogbookContactRow* row = rows_[at];
        const auto place =
            at >= usedRows_ || !row->filled() ? places.cend() : places.constFind(row->contactID());
        if (place == places.cend() || kept[*place] != nullptr) {
            free.append(row);
            continue;
        }
        inOrder = inOrder && *place > last;
        last = *place;
        kept[*place] = row;
    }
    const auto built = [this] {
        auto* row = new LogbookContactRow(controller_, rowsHolder_);
        rowsLayout_->addWidget(row);
        return row;
    };
    if (!inOrder) {
        QList<LogbookContactRow*> rows = rows_;
        while (rows.size() < items.size())
            rows.append(built());
        return rows;
    }
    // The row holding the focus is refilled last: the focus is handed to its contact's neighbour, and
    // nothing is told of the focused button meanwhile.
    QWidget* focused = focusedIn(rowsHolder_);
    std::stable_partition(free.begin(), free.end(), [focused](const LogbookContactRow* row) {
        return focused == nullptr || !row->isAncestorOf(focused);
    });
    for (LogbookContactRow*& row : kept)
        if (row == nullptr)
            row = !free.isEmpty() && free.first() != nullptr &&
                          (focused == nullptr || !free.first()->isAncestorOf(focused))
                      ? free.takeFirst()
                      : built();
    return kept + free;
}

bool LogbookContactList::placeRows()
{
    bool moved = false;
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        if (rowsLayout_->indexOf(rows_[i]) == i)
            continue;
        rowsLayout_->removeWidget(rows_[i]);
        rowsLayout_->insertWidget(int(i), rows_[i]);
        moved = true;
    }
    return moved;
}

LogbookEditForm* LogbookContactList::formIn(LogbookContactRow* row)
{
    // An open form stays while it is shown in the row: rebuilding it would take the field being typed in.
    if (editForm_ && !editForm_->isHidden() && editForm_->parentWidget() == row)
        return editForm_;
    // Otherwise each edit gets a form of its own, built in its row. A screen reader keeps the place it
    // learned for a control, and Qt's bridge never tells it of a move, so a form moved between rows would
    // still be heard in the contact it was first opened in. The old form goes on the next turn of the
    // event loop: it may hold the focus until the redraw has given it on.
    if (editForm_) {
        removeLater(editForm_);
    }
    editForm_ = new LogbookEditForm(controller_, row);
    return editForm_;
}

void LogbookContactList::chainTabOrder()
{
    QList<QWidget*> order = {top_->previousButton(), top_->nextButton()};
    for (LogbookContactRow* row : std::as_const(rows_)) {
        order << row->editButton() << row->removeButton();
        if (editForm_ && row->holdsForm(editForm_))
            order << editForm_->keyboardOrder();
    }
    order << bottom_->previousButton() << bottom_->nextButton();
    velmo::chainTabOrder(order);
    chainedRows_ = rows_.size();
    chainedForm_ = editForm_.data();
    chainedFormRow_ = editForm_ ? editForm_->parentWidget() : nullptr;
}

LogbookContactRow* LogbookContactList::rowShowing(const QUuid& contact) const
{
    // An empty list hides the rows as a whole, each left as it was.
    if (rowsHolder_->isHidden())
        return nullptr;
    const auto used = rows_.begin() + usedRows_;
    const auto found = std::find_if(
        rows_.begin(), used, [&](const LogbookContactRow* row) { return row->contactID() == contact; });
    return found != used ? *found : nullptr;
}

LogbookContactList::FocusNote LogbookContactList::noteFocus(QWidget* focused) const
{
    FocusNote note;
    note.widget = focused;
    note.page = shownPage_;
    if (focused == nullptr || !isAncestorOf(focused))
        return note;
    for (LogbookPageControls* bar : {top_, bottom_}) {
        if (bar->isAncestorOf(focused)) {
            note.bar = bar;
            note.control =
                focused == bar->nextButton() ? FocusNote::Control::next : FocusNote::Control::previous;
            return note;
        }
    }
    if (editForm_ && editForm_->isAncestorOf(focused)) {
        note.control = FocusNote::Control::form;
        note.contact = editForm_->contactID();
        note.formControl = editForm_->keyboardOrder().indexOf(focused);
        return note;
    }
    for (const LogbookContactRow* row : rows_.mid(0, usedRows_)) {
        if (focused == row->editButton() || focused == row->removeButton()) {
            note.control =
                focused == row->editButton() ? FocusNote::Control::edit : FocusNote::Control::remove;
            note.contact = row->contactID();
            note.row = note.shown.size();
        }
        note.shown.append(row->contactID());
    }
    if (note.contact.has_value())
        return note;
    note.shown.clear();
    return note;
}

LogbookContactRow* LogbookContactList::nearestRow(const FocusNote& note) const
{
    const qsizetype survivor = nearestSurvivor(note.row, note.shown.size(), [&](qsizetype place) {
        return rowShowing(note.shown[place]) != nullptr;
    });
    if (survivor >= 0)
        return rowShowing(note.shown[survivor]);
    const QList<LogbookContactRow*> shown =
        rowsHolder_->isHidden() ? QList<LogbookContactRow*>() : rows_.mid(0, usedRows_);
    // None of them: the page emptied went back to the one before, whose last contact is the nearest.
    const qsizetype place = shownPage_ < note.page ? shown.size() - 1 : rowInPlaceOf(note.row, shown.size());
    return place >= 0 ? shown[place] : nullptr;
}

bool LogbookContactList::contactGone(const FocusNote& note) const
{
    return (note.control == FocusNote::Control::edit || note.control == FocusNote::Control::remove) &&
           note.contact && rowShowing(*note.contact) == nullptr;
}

QWidget* LogbookContactList::removeButtonOf(const QUuid& contact) const
{
    LogbookContactRow* row = rowShowing(contact);
    return row != nullptr ? row->removeButton() : nullptr;
}

QList<QWidget*> LogbookContactList::focusCandidates(const FocusNote& note, Heir heir) const
{
    // A row kept hidden away from the view is shown before one of its controls is given the focus.
    const QList<QWidget*> candidates = candidatesFor(note, heir);
    for (QWidget* candidate : candidates)
        for (LogbookContactRow* row : rows_.mid(0, usedRows_))
            if (candidate != nullptr && row->isAncestorOf(candidate))
                nearView_->reveal(row);
    return candidates;
}

QList<QWidget*> LogbookContactList::candidatesFor(const FocusNote& note, Heir heir) const
{
    using Control = FocusNote::Control;
    const std::optional<QUuid>& editing = controller_.state.editingQSOID;
    LogbookContactRow* row = note.contact ? rowShowing(*note.contact) : nullptr;
    switch (note.control) {
    case Control::previous:
    case Control::next: {
        if (note.bar.isNull())
            return {};
        // The counterpart keeps the operator on the same bar when the pressed button turns off.
        QWidget* same = note.control == Control::next ? note.bar->nextButton() : note.bar->previousButton();
        QWidget* other = note.control == Control::next ? note.bar->previousButton() : note.bar->nextButton();
        return {same, other};
    }
    case Control::edit:
        if (row != nullptr && editing == note.contact && editForm_)
            return {editForm_->keyboardOrder().first()};
        [[fallthrough]];
    case Control::remove:
        if (row != nullptr)
            return {note.control == Control::edit ? row->editButton() : row->removeButton()};
        // The contact went: its nearest neighbour, by the same action when the operator removed it here (so
        // the next removal is one key away), else by its Edit, which changes nothing by a key.
        if (LogbookContactRow* nearest = heir == Heir::none ? nullptr : nearestRow(note)) {
            if (heir == Heir::sameAction && note.control == Control::remove)
                return {nearest->removeButton(), nearest->editButton()};
            return {nearest->editButton()};
        }
        return {};
    case Control::form:
        // The same field, in the form built anew when its contact moved to another row.
        if (editing == note.contact && editForm_)
            return {editForm_->isAncestorOf(note.widget)
                        ? note.widget.data()
                        : editForm_->keyboardOrder().value(note.formControl)};
        return {row != nullptr ? row->editButton() : nullptr};
    case Control::none:
        break;
    }
    return {note.widget};
}

bool LogbookContactList::movesOffNotedControl(const FocusNote& note) const
{
    const std::optional<QUuid>& editing = controller_.state.editingQSOID;
    switch (note.control) {
    case FocusNote::Control::edit:
        return editing.has_value() && editing == note.contact;
    case FocusNote::Control::form:
        return editing != note.contact;
    default:
        return false;
    }
}

} // namespace velmo
