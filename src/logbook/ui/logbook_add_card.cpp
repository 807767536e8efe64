/*
 * Builds the Add contact form and keeps it in step with the draft in the controller's page state.
 * Each field's change handler writes into state.qso, and refresh copies the draft back into the
 * fields with filling_ set, so those copies are not taken as the operator's edits. Save goes
 * through the controller with the button as the control that waits, and its outcomes are redrawn
 * from state.addOutcomes.
 */
#include "logbook/ui/logbook_add_card.h"

#include "logbook/logbook_window_controller.h"
#include "logbook/ui/logbook_widgets.h"
#include "support/field_limits.h"
#include "support/ui/bounded_field.h"
#include "support/ui/field_text.h"
#include "support/ui/style.h"
#include "support/ui/work_title.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmo
{

using namespace LogbookWidgets;

LogbookAddCard::LogbookAddCard(LogbookWindowController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller)
{
    LogbookPageState& state = controller_.state;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Add contact"), this);
    Style::headline(title);
    column->addWidget(title);

    // Each field is the draft as soon as its text changes, however it was changed (keys, paste, an input
    // method, a voice tool through the accessibility interface); the card's own redraws are not changes.
    startedAt_ = addTimeRow(column, "qsoStartedAt", this);
    // The edit shows local time; the draft keeps the same instant in UTC.
    connect(startedAt_, &QDateTimeEdit::dateTimeChanged, this, [this, &state](const QDateTime& local) {
        if (!filling_)
            state.qso.startedAt = local.toUTC();
    });

    auto* callRow = new QHBoxLayout;
    // The callsign gets its own handler below rather than taken(), because its change must also
    // redraw the card.
    callsign_ = field(QStringLiteral("Worked callsign"), "qsoCallsign", this);
    frequency_ = field(QStringLiteral("Frequency in MHz"), "qsoFrequencyMHz", this);
    boundContactField(callsign_, ContactField::callsign);
    boundField(frequency_, FieldLimits::decimalNumber);
    callRow->addWidget(callsign_);
    callRow->addWidget(frequency_);
    column->addLayout(callRow);
    // A callsign opens a draft, which shows "Clear unsaved draft": redraw on each change.
    connect(callsign_, &QLineEdit::textChanged, this, [this, &state](const QString& text) {
        if (filling_)
            return;
        state.qso.callsign = text;
        // The status line's current text is passed back, so the status stays as it is while the
        // fields resync and Clear unsaved draft is shown or hidden by whether the callsign is
        // empty.
        refresh(status_->text());
    });
    taken(frequency_, &LocalQSOInput::frequencyMHz);

    mode_ = addModeRow(column, "qsoMode", state.qso.mode, this);
    connect(mode_, &QComboBox::currentIndexChanged, this, [this, &state](int index) {
        // An index of -1 comes from an emptied combo and is ignored; an index past the end of
        // allCases falls back to SSB.
        if (!filling_ && index >= 0)
            state.qso.mode = QSOModes::allCases().value(index, QSOMode::ssb);
    });

    auto* reportRow = new QHBoxLayout;
    sent_ = field(QStringLiteral("Report sent (optional)"), "qsoSentReport", this);
    received_ = field(QStringLiteral("Report received (optional)"), "qsoReceivedReport", this);
    boundContactField(sent_, ContactField::sentReport);
    boundContactField(received_, ContactField::receivedReport);
    reportRow->addWidget(sent_);
    reportRow->addWidget(received_);
    column->addLayout(reportRow);
    taken(sent_, &LocalQSOInput::sentReport);
    taken(received_, &LocalQSOInput::receivedReport);

    radioNote_ = caption(QString(), true, this);
    radioNote_->setObjectName("radioNote");
    column->addWidget(radioNote_);
    notes_ = notesEditor(QStringLiteral("Contact notes (optional)"), this);
    notes_->setObjectName("qsoNotes");
    column->addWidget(notes_);
    connect(notes_, &QPlainTextEdit::textChanged, this, [this, &state] {
        if (!filling_)
            state.qso.notes = fieldText(notes_);
    });

    auto* buttons = new QHBoxLayout;
    save_ =
        button(QStringLiteral("Save contact"), QStringLiteral("square.and.arrow.down"), "saveContact", this);
    // A write held by a slow disk: the press is answered by the button's title while it waits.
    saveTitle_ = new WorkTitle(save_, save_->text(), QStringLiteral("Saving…"));
    clearDraft_ = button(QStringLiteral("Clear unsaved draft"), QString(), "clearDraft", this);
    buttons->addWidget(save_);
    buttons->addWidget(clearDraft_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Save keeps the focus while the contact is written, and says how it went; the status line is below.
    connect(save_, &QPushButton::clicked, this,
            saveOutcome_.onPress(
                save_, [this] { return controller_.state.addOutcomes; },
                [this] { controller_.saveLogbookContact(save_); }));
    connect(clearDraft_, &QPushButton::clicked, &controller_, &LogbookWindowController::clearDraft);

    status_ = caption(QString(), false, this);
    status_->setObjectName("logbookStatus");
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(status_);
    // The first draw shows the page's stored status sentence.
    refresh(state.logbookStatus);
}

LogbookAddCard::~LogbookAddCard()
{
    // Its fields go after its members, and a notes editor tells a change of text as it goes.
    for (QObject* field :
         std::initializer_list<QObject*>{startedAt_, callsign_, frequency_, mode_, sent_, received_, notes_})
        disconnect(field, nullptr, this, nullptr);
}

// For example, taken(sent_, &LocalQSOInput::sentReport) makes each text change of sent_ set
// state.qso.sentReport, unless the card is filling its own fields.
void LogbookAddCard::taken(QLineEdit* field, QString LocalQSOInput::*value)
{
    connect(field, &QLineEdit::textChanged, this, [this, value](const QString& text) {
        if (!filling_)
            controller_.state.qso.*value = text;
    });
}

QWidget* LogbookAddCard::statusLine() const
{
    return status_;
}

QWidget* LogbookAddCard::saveButton() const
{
    return save_;
}

QWidget* LogbookAddCard::restingPlace() const
{
    return callsign_;
}

void LogbookAddCard::refresh(const QString& status)
{
    const LogbookPageState& state = controller_.state;
    // Set across every sync below, so the change signals these raise are skipped by the handlers;
    // cleared before the buttons and status, which touch none of the fields.
    filling_ = true;
    syncDateTime(startedAt_, state.qso.startedAt);
    syncText(callsign_, state.qso.callsign);
    syncText(frequency_, state.qso.frequencyMHz);
    // The mode's place in allCases is the combo's index, the same order the mode handler reads
    // back.
    syncIndex(mode_, modeTitles(), static_cast<int>(QSOModes::allCases().indexOf(state.qso.mode)));
    syncText(sent_, state.qso.sentReport);
    syncText(received_, state.qso.receivedReport);
    // Redrawn each time because the selected model comes from the controller's callback and can
    // change without any change to the draft.
    syncText(radioNote_, QStringLiteral("Radio note:") + u' ' + controller_.selectedRadioModel() + u' ' +
                             QStringLiteral("(selected model)"));
    syncText(notes_, state.qso.notes);
    filling_ = false;
    // Save is off while an import or backup merge is queued or running, and while a contact is
    // being edited.
    save_->setEnabled(!controller_.logbookImportInProgress() && !state.editingQSOID);
    // The title reads "Saving…" while any queued add is undelivered; two quick presses keep it
    // until both outcomes arrive.
    saveTitle_->setWorking(controller_.addsInProgress() > 0);
    clearDraft_->setVisible(!state.qso.callsign.isEmpty());
    syncText(status_, status);
    // The Save outcomes are redrawn against the page's current status sentence.
    saveOutcome_.redraw(state.addOutcomes, state.statusSentence());
}

} // namespace velmo
