#include "logbook/ui/logbook_edit_form.h"

#include "logbook/contact/contact_field_rules.h"
#include "logbook/contact/contact_text_rules.h"
#include "logbook/edited_notes.h"
#include "logbook/logbook_display.h"
#include "logbook/logbook_window_controller.h"
#include "logbook/ui/logbook_widgets.h"
#include "support/field_limits.h"
#include "support/ui/bounded_field.h"
#include "support/ui/field_text.h"
#include "support/ui/focus_in_view.h"
#include "support/ui/style.h"
#include "support/ui/work_title.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmo
{

using namespace LogbookWidgets;

LogbookEditForm::LogbookEditForm(LogbookWindowController& controller, QWidget* parent)
    : QFrame(parent), controller_(controller)
{
    setObjectName("logbookEditForm");
    setStyleSheet(
        QStringLiteral("#logbookEditForm { background: rgba(128, 128, 128, 20); border-radius: 10px; }"));
    LogbookPageState& state = controller_.state;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Edit this contact"), this);
    Style::headline(title);
    column->addWidget(title);
    column->addWidget(
        caption(QStringLiteral("Changes remain on this Mac. Cancel leaves the saved contact unchanged."),
                true, this));

    startedAt_ = addTimeRow(column, "editStartedAt", this);
    connect(startedAt_, &QDateTimeEdit::dateTimeChanged, this, [this, &state](const QDateTime& local) {
        if (!filling_)
            state.editQSO.startedAt = shownTime_.valueOf(local).toUTC();
    });

    auto* callRow = new QHBoxLayout;
    callsign_ = field(QStringLiteral("Worked callsign"), "editCallsign", this);
    frequency_ = field(QStringLiteral("Frequency in MHz"), "editFrequencyMHz", this);
    boundContactField(callsign_, ContactField::callsign);
    boundField(frequency_, FieldLimits::decimalNumber);
    callRow->addWidget(callsign_);
    callRow->addWidget(frequency_);
    column->addLayout(callRow);
    taken(callsign_, shownCallsign_, &LocalQSOInput::callsign);
    taken(frequency_, shownFrequency_, &LocalQSOInput::frequencyMHz);

    mode_ = addModeRow(column, "editMode", state.editQSO.mode, this);
    connect(mode_, &QComboBox::currentIndexChanged, this, [this, &state](int index) {
        if (filling_ || index < 0)
            return;
        state.editQSO.mode = QSOModes::allCases().value(index, QSOMode::ssb);
        showImportedMode();
    });
    // The contact's imported mode completes the label when the form opens.
    keepImported_ = new QCheckBox(this);
    keepImported_->setObjectName("keepImportedMode");
    column->addWidget(keepImported_);
    connect(keepImported_, &QCheckBox::toggled, this, [this, &state](bool on) {
        if (!filling_)
            state.editPreserveImportedMode = on;
    });
    replaceImported_ = caption(QString(), true, this);
    replaceImported_->setObjectName("replaceImportedMode");
    column->addWidget(replaceImported_);

    auto* reportRow = new QHBoxLayout;
    sent_ = field(QStringLiteral("Report sent (optional)"), "editSentReport", this);
    received_ = field(QStringLiteral("Report received (optional)"), "editReceivedReport", this);
    boundContactField(sent_, ContactField::sentReport);
    boundContactField(received_, ContactField::receivedReport);
    reportRow->addWidget(sent_);
    reportRow->addWidget(received_);
    column->addLayout(reportRow);
    taken(sent_, shownSent_, &LocalQSOInput::sentReport);
    taken(received_, shownReceived_, &LocalQSOInput::receivedReport);
    radio_ = field(QStringLiteral("Radio note (optional)"), "editRadioModel", this);
    boundContactField(radio_, ContactField::radioModel);
    column->addWidget(radio_);
    taken(radio_, shownRadio_, &LocalQSOInput::radioModel);
    notes_ = notesEditor(QStringLiteral("Edit contact notes"), this);
    notes_->setObjectName("editNotes");
    column->addWidget(notes_);
    connect(notes_, &QPlainTextEdit::textChanged, this, [this, &state] {
        if (!filling_)
            state.editQSO.notes = notesShown();
    });

    auto* buttons = new QHBoxLayout;
    save_ = button(QStringLiteral("Save changes"), QString(), "saveEdit", this);
    // A write held by a slow disk: the press is answered by the button's title while it waits.
    saveTitle_ = new WorkTitle(save_, save_->text(), QStringLiteral("Saving…"));
    cancel_ = button(QStringLiteral("Cancel edit"), QString(), "cancelEdit", this);
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    refusal_ = caption(QString(), false, this);
    refusal_->setObjectName("editRefusal");
    refusal_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    refusal_->hide();
    column->addWidget(refusal_);
    connect(save_, &QPushButton::clicked, this, &LogbookEditForm::save);
    // Pressed while the save is written, Cancel keeps the focus and says what happens.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        const LogbookPageState& state = controller_.state;
        saveOutcome_.pressed(cancel_, state.editOutcomes + state.editRefusals);
        controller_.cancelEdit();
    });
    // Opened by Edit, it arrives whole, its buttons included, where it fits the view.
    bringFormIntoView(this);
}

LogbookEditForm::~LogbookEditForm()
{
    // Its fields go after its members, and a notes editor tells a change of text as it goes: that is no
    // change of the draft, which by then may be another form's.
    for (QObject* field : std::initializer_list<QObject*>{startedAt_, callsign_, frequency_, mode_,
                                                          keepImported_, sent_, received_, radio_, notes_})
        disconnect(field, nullptr, this, nullptr);
}

void LogbookEditForm::save()
{
    const LogbookPageState& state = controller_.state;
    saveOutcome_.pressed(save_, state.editOutcomes + state.editRefusals);
    controller_.saveEditedLogbookContact(contact_.id, save_);
}

void LogbookEditForm::taken(QLineEdit* field, const ShownValue<QString>& memory,
                            QString LocalQSOInput::*value)
{
    connect(field, &QLineEdit::textChanged, this, [this, &memory, value](const QString& text) {
        if (!filling_)
            controller_.state.editQSO.*value = memory.valueOf(text);
    });
}

void LogbookEditForm::put(QLineEdit* field, ShownValue<QString>& memory, const QString& value,
                          const QString& shown)
{
    if (memory.valueOf(field->text()) == value)
        return;
    filling_ = true;
    syncText(field, shown);
    filling_ = false;
    memory.remember(field->text(), value);
}

QString LogbookEditForm::notesShown() const
{
    // The field gives every line break back as a line feed; what was not edited keeps its stored breaks.
    return notesAsEdited(shownNotes_.whole(), shownNotes_.put(), fieldText(notes_));
}

QList<QWidget*> LogbookEditForm::keyboardOrder() const
{
    return {startedAt_, callsign_, frequency_, mode_, keepImported_, sent_,
            received_,  radio_,    notes_,     save_, cancel_};
}

void LogbookEditForm::refresh(const LocalQSO& contact)
{
    contact_ = contact;
    const LogbookPageState& state = controller_.state;
    const ContactForm& draft = state.editQSO;
    filling_ = true;
    if (shownTime_.valueOf(startedAt_->dateTime()).toUTC() != draft.startedAt) {
        syncDateTime(startedAt_, draft.startedAt);
        shownTime_.remember(startedAt_->dateTime(), draft.startedAt);
    }
    syncIndex(mode_, modeTitles(), static_cast<int>(QSOModes::allCases().indexOf(draft.mode)));
    if (keepImported_->isChecked() != state.editPreserveImportedMode)
        keepImported_->setChecked(state.editPreserveImportedMode);
    filling_ = false;
    // A field shows as much of a value as the page shows anywhere.
    const auto shown = [](const QString& value, qsizetype limit = LogbookDisplay::shortValueCharacters) {
        return LogbookDisplay::bounded(value, limit);
    };
    put(callsign_, shownCallsign_, draft.callsign, shown(draft.callsign));
    put(frequency_, shownFrequency_, draft.frequencyMHz, draft.frequencyMHz);
    put(sent_, shownSent_, draft.sentReport, shown(draft.sentReport));
    put(received_, shownReceived_, draft.receivedReport, shown(draft.receivedReport));
    // A free text within the contact rules is shown whole; the rules bound what it costs to lay out. Only a
    // value past them (kept by an earlier build) is shown in part.
    const auto editable = [&shown](const QString& value, bool withinRules, qsizetype limit) {
        return withinRules ? value : shown(value, limit);
    };
    put(radio_, shownRadio_, draft.radioModel,
        editable(draft.radioModel, !ContactFieldRules::radioModelFault(draft.radioModel),
                 ContactTextRules::maximumRadioModelCharacters));
    if (notesShown() != draft.notes) {
        filling_ = true;
        syncText(notes_, editable(draft.notes, !ContactFieldRules::notesFault(draft.notes),
                                  ContactTextRules::maximumNotesCharacters));
        filling_ = false;
        shownNotes_.remember(fieldText(notes_), draft.notes);
    }
    showImportedMode();
    saveTitle_->setWorking(controller_.editSaveInProgress());
    // Saved, the form closes; refused, it stays open with the sentence saying why, and Save, which keeps the
    // focus, says it; saved while the operator typed on, it stays open with what was typed, and Save says
    // that it was saved.
    const bool refusedNow = refusal_->isHidden() && !state.editRefusal.isEmpty();
    syncText(refusal_, state.editRefusal);
    refusal_->setVisible(!state.editRefusal.isEmpty());
    if (refusedNow)
        scrollIntoView(refusal_);
    // A refusal is counted among the refusals, and may be among the outcomes as well: either count moving
    // is one outcome, told by its own sentence.
    const bool outcome = state.editOutcomes != outcomesSeen_;
    if (outcome || state.editRefusals != refusalsSeen_) {
        saveOutcome_.redraw(state.editOutcomes + state.editRefusals,
                            outcome && !state.editOutcome.isEmpty()
                                ? Sentence(state.editOutcome, state.editOutcomeKind)
                                : Sentence(state.editRefusal));
        outcomesSeen_ = state.editOutcomes;
        refusalsSeen_ = state.editRefusals;
    }
}

void LogbookEditForm::showImportedMode()
{
    // The displayed mode is the saved contact's, not the form's.
    const bool imported = contact_.mode == QSOMode::other && contact_.originalADIFMode.has_value();
    const bool other = controller_.state.editQSO.mode == QSOMode::other;
    const QString mode = LogbookDisplay::bounded(LogbookWindowController::displayedQSOMode(contact_),
                                                 LogbookDisplay::shortValueCharacters);
    // Named once, for the contact the form is for: the label is set before the switch is shown.
    syncText(keepImported_, QStringLiteral("Keep imported mode ") + mode);
    syncText(replaceImported_, QStringLiteral("Changing the mode will replace imported mode ") + mode + u'.');
    if (keepImported_->isHidden() == (imported && other))
        keepImported_->setVisible(imported && other);
    if (replaceImported_->isHidden() == (imported && !other))
        replaceImported_->setVisible(imported && !other);
}

} // namespace velmo
