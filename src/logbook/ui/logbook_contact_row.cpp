#include "logbook/ui/logbook_contact_row.h"

#include "logbook/contact/contact_fields.h"
#include "logbook/contact/contact_text_rules.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook/logbook_display.h"
#include "logbook/logbook_window_controller.h"
#include "logbook/ui/logbook_edit_form.h"
#include "logbook/ui/logbook_row_button.h"
#include "logbook/ui/logbook_widgets.h"
#include "radio/frequency_text.h"
#include "support/ui/accessible_text.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/going_away.h"
#include "support/ui/outcome_on_arrival.h"
#include "support/ui/style.h"
#include "support/ui/wrapping_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace velmo
{

using namespace LogbookWidgets;

namespace
{
constexpr int detailsGap = 6;
// Room for the rounding between a text's measured advance and the width its drawing asks for, which would
// otherwise elide a text given exactly its advance.
constexpr int roundingRoom = 4;

QColor secondaryColor(const QPalette& palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.6);
    return color;
}
} // namespace

LogbookContactRow::LogbookContactRow(LogbookWindowController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller)
{
    setObjectName("logbookContactRow");
    auto* column = new QVBoxLayout(this);
    column_ = column;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto* line = new QHBoxLayout;
    firstLine_ = new QSpacerItem(0, 0, QSizePolicy::Preferred, QSizePolicy::Fixed);
    line->addSpacerItem(firstLine_);
    line->addStretch(1);
    // Short titles on screen; a screen reader hears which contact each acts on. A removal already queued
    // takes no second press (the controller would ignore it too).
    edit_ = new LogbookRowButton(
        QStringLiteral("Edit"), QString(), [this] { controller_.beginEditingLogbookContact(contact_); },
        this);
    edit_->setObjectName("rowEdit");
    // A removal already queued asks nothing again: a second press is told it is under way.
    remove_ = new LogbookRowButton(
        QStringLiteral("Remove"), QStringLiteral("Removing…"),
        [this] {
            if (remove_->waiting())
                sayOutcomeInPlace(remove_, {QStringLiteral("The removal of this contact is still under way."),
                                            SentenceKind::progress});
            else
                controller_.requestRemoval(contact_.id);
        },
        this);
    remove_->setObjectName("rowRemove");
    line->addWidget(edit_);
    line->addWidget(remove_);
    column->addLayout(line);
    timesLine_ = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addSpacerItem(timesLine_);
    formSlot_ = new QVBoxLayout;
    column->addLayout(formSlot_);
    divider_ = new QSpacerItem(0, 2, QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addSpacerItem(divider_);
    measure();
}

QPushButton* LogbookContactRow::editButton() const
{
    return edit_;
}

QPushButton* LogbookContactRow::removeButton() const
{
    return remove_;
}

QFont LogbookContactRow::callsignFont() const
{
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    return bold;
}

QFont LogbookContactRow::timesFont() const
{
    QFont small = font();
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.85);
    else
        small.setPixelSize(qRound(small.pixelSize() * 0.85));
    return small;
}

namespace
{
// The same values exactly (the contacts' own equality composes texts first, which costs a long note dearly).
bool sameAsShown(const LocalQSO& a, const LocalQSO& b)
{
    return ContactFields::sameValues(a, b);
}
} // namespace

void LogbookContactRow::setContact(const LocalQSO& contact)
{
    // Every redraw of the list passes each row its contact again: a row that shows it already only follows
    // the page's state.
    if (!filled_ || !sameAsShown(contact, contact_))
        showContact(contact);
    const LogbookPageState& state = controller_.state;
    const bool enabled = !controller_.logbookImportInProgress() && !state.editingQSOID;
    const bool removing = state.queuedRemovals.contains(contact_.id);
    // A contact on its way out takes no edit: the form would go with its row.
    edit_->setEnabled(enabled && !removing);
    remove_->setEnabled(enabled);
    remove_->setWaiting(removing);
}

void LogbookContactRow::showContact(const LocalQSO& contact)
{
    if (!filled_ || contact_.id != contact.id)
        setFocusItemKey(this, contact.id.toString());
    filled_ = true;
    contact_ = contact;
    // Every value as far as the page shows it: a file may hold values no form would take.
    const auto shown = [](const QString& value) {
        return LogbookDisplay::bounded(value, LogbookDisplay::shortValueCharacters);
    };
    const QString dash = QStringLiteral("—");
    const QString callsign = shown(contact.callsign);
    const QString details = QStringLiteral("· ") + shown(LogbookWindowController::displayedQSOMode(contact)) +
                            QStringLiteral(" · ") + FrequencyText::mhz(contact.frequencyHz) +
                            QStringLiteral(" MHz");
    const QString times =
        LocalLogbookStore::utcText(contact.startedAt) + QStringLiteral(" · ") +
        LogbookDisplay::bounded(contact.radioModel, ContactTextRules::maximumRadioModelCharacters) +
        QStringLiteral(" · sent ") + (contact.sentReport.isEmpty() ? dash : shown(contact.sentReport)) +
        QStringLiteral(" · received ") +
        (contact.receivedReport.isEmpty() ? dash : shown(contact.receivedReport));
    if (callsign != callsign_ || details != details_ || times != times_) {
        callsign_ = callsign;
        details_ = details;
        times_ = times;
        measure();
        update();
    }
    // The row groups its lines and buttons for a screen reader, named by its contact and described by the
    // lines it draws.
    syncAccessibleName(this, LogbookDisplay::spokenRow(contact));
    keepOwnDescription(this, lines().join(QStringLiteral(", ")));
    syncAccessibleName(edit_, LogbookDisplay::spokenEdit(contact));
    syncAccessibleName(remove_, LogbookDisplay::spokenRemove(contact));
    showNotes(LogbookDisplay::bounded(contact.notes, ContactTextRules::maximumNotesCharacters));
}

void LogbookContactRow::showNotes(const QString& notes)
{
    if (notes.isEmpty()) {
        if (notes_ != nullptr) {
            removeLater(notes_);
            notes_ = nullptr;
        }
        return;
    }
    if (notes_ == nullptr) {
        // Plain text, never taken for rich text, between the two lines and the edit form.
        // The format first: set after the text, it sets the text again, told as a name change.
        notes_ = new WrappingLabel(this);
        notes_->setObjectName("rowNotes");
        notes_->setTextFormat(Qt::PlainText);
        Style::caption(notes_);
        notes_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column_->insertWidget(column_->indexOf(formSlot_), notes_);
    }
    syncText(notes_, notes);
    // Short notes keep their own lines as written; a long line wraps, laid out once per width.
    const bool longLine = std::ranges::any_of(QStringView(notes).split(u'\n'),
                                              [](QStringView line) { return line.size() > 120; });
    if (notes_->wordWrap() != longLine)
        notes_->setWordWrap(longLine);
}

void LogbookContactRow::showForm(LogbookEditForm* form)
{
    if (formSlot_->indexOf(form) < 0)
        formSlot_->addWidget(form);
    form->refresh(contact_);
    form->show();
}

QStringList LogbookContactRow::lines() const
{
    return {callsign_ + u' ' + details_, times_};
}

QRect LogbookContactRow::callsignArea() const
{
    const QRect line = firstLine_->geometry();
    const QFontMetrics metrics(callsignFont());
    return QRect(line.left(), line.center().y() - metrics.height() / 2,
                 std::min(metrics.horizontalAdvance(callsign_), line.width()), metrics.height());
}

void LogbookContactRow::measure()
{
    const QFontMetrics bold(callsignFont());
    const QFontMetrics body(font());
    const QFontMetrics small(timesFont());
    firstLine_->changeSize(
        bold.horizontalAdvance(callsign_) + detailsGap + body.horizontalAdvance(details_) + roundingRoom,
        std::max(bold.height(), body.height()), QSizePolicy::Preferred, QSizePolicy::Fixed);
    timesLine_->changeSize(small.horizontalAdvance(times_) + roundingRoom, small.height(),
                           QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (layout() != nullptr)
        layout()->invalidate();
}

void LogbookContactRow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        measure();
    QWidget::changeEvent(event);
}

void LogbookContactRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor secondary = secondaryColor(palette());
    const QRect first = firstLine_->geometry();
    const QRect callsign = callsignArea();
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(callsignFont());
    painter.drawText(first, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(callsignFont()).elidedText(callsign_, Qt::ElideRight, first.width()));
    const QRect details = first.adjusted(callsign.width() + detailsGap, 0, 0, 0);
    painter.setPen(secondary);
    painter.setFont(font());
    painter.drawText(details, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(details_, Qt::ElideRight, details.width()));
    const QRect times = timesLine_->geometry();
    painter.setFont(timesFont());
    painter.drawText(times, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(timesFont()).elidedText(times_, Qt::ElideRight, times.width()));
    // The divider below the row, as a sunken line.
    const QRect divider = divider_->geometry();
    const int y = divider.center().y();
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(divider.left(), y, divider.right(), y);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(divider.left(), y + 1, divider.right(), y + 1);
}

} // namespace velmo
