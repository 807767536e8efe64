#include "logbook/ui/logbook_edit_form.h"

#include "logbook/contact/contact_field_rules.h"
#include "logbook/contact/contact_text_rules.h"
#include "logbook/logbook_display.h"
#include "logbook/logbook_window_controller.h"
#include "logbook/ui/logbook_widgets.h"
#include "support/ui/focus_in_view.h"
#include "support/ui/style.h"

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
    connect(startedAt_, &QDateTimeEdit::dateTimeChanged, this,
            [&state](const QDateTime& local) { state.editQSO.startedAt = local.toUTC(); });

    auto* callRow = new QHBoxLayout;
    callsign_ = field(QStringLiteral("Worked callsign"), "editCallsign", this);
    frequency_ = field(QStringLiteral("Frequency in MHz"), "editFrequencyMHz", this);
    callRow->addWidget(callsign_);
    callRow->addWidget(frequency_);
    column->addLayout(callRow);
    connect(callsign_, &QLineEdit::textEdited, this,
            [&state](const QString& text) { state.editQSO.callsign = text; });
    connect(frequency_, &QLineEdit::textEdited, this,
            [&state](const QString& text) { state.editQSO.frequencyMHz = text; });

    mode_ = addModeRow(column, "editMode", this);
    connect(mode_, &QComboBox::activated, this, [this, &state](int index) {
        state.editQSO.mode = QSOModes::allCases().value(index, QSOMode::ssb);
        refresh(contact_);
    });
    // The contact's imported mode completes the label when the form opens.
    keepImported_ = new QCheckBox(QStringLiteral("Keep imported mode"), this);
    keepImported_->setObjectName("keepImportedMode");
    column->addWidget(keepImported_);
    connect(keepImported_, &QCheckBox::toggled, this,
            [&state](bool on) { state.editPreserveImportedMode = on; });
    replaceImported_ = caption(QString(), true, this);
    replaceImported_->setObjectName("replaceImportedMode");
    column->addWidget(replaceImported_);

    auto* reportRow = new QHBoxLayout;
    sent_ = field(QStringLiteral("Report sent (optional)"), "editSentReport", this);
    received_ = field(QStringLiteral("Report received (optional)"), "editReceivedReport", this);
    reportRow->addWidget(sent_);
    reportRow->addWidget(received_);
    column->addLayout(reportRow);
    connect(sent_, &QLineEdit::textEdited, this,
            [&state](const QString& text) { state.editQSO.sentReport = text; });
    connect(received_, &QLineEdit::textEdited, this,
            [&state](const QString& text) { state.editQSO.receivedReport = text; });
    radio_ = field(QStringLiteral("Radio note (optional)"), "editRadioModel", this);
    column->addWidget(radio_);
    connect(radio_, &QLineEdit::textEdited, this,
            [&state](const QString& text) { state.editQSO.radioModel = text; });
    notes_ = notesEditor(QStringLiteral("Edit contact notes"), this);
    notes_->setObjectName("editNotes");
    column->addWidget(notes_);
    connect(notes_, &QPlainTextEdit::textChanged, this,
            [this, &state] { state.editQSO.notes = notes_->toPlainText(); });

    auto* buttons = new QHBoxLayout;
    save_ = button(QStringLiteral("Save changes"), QString(), "saveEdit", this);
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
    connect(cancel_, &QPushButton::clicked, &controller_, &LogbookWindowController::cancelEdit);
    // Opened by Edit, it arrives whole, its buttons included, where it fits the view.
    bringFormIntoView(this);
}

void LogbookEditForm::save()
{
    saveOutcome_.pressed(save_, controller_.state.editRefusals);
    controller_.saveEditedLogbookContact(contact_.id);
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
    {
        const QSignalBlocker block(startedAt_);
        syncDateTime(startedAt_, state.editQSO.startedAt);
    }
    // A field shows as much of a value as the page shows anywhere. The draft keeps the whole value until the
    // operator edits the field (the draft then takes the field's text), so a save changes no field left
    // alone.
    const auto shown = [](const QString& value, qsizetype limit = LogbookDisplay::shortValueCharacters) {
        return LogbookDisplay::bounded(value, limit);
    };
    syncText(callsign_, shown(state.editQSO.callsign));
    syncText(frequency_, state.editQSO.frequencyMHz);
    syncIndex(mode_, static_cast<int>(QSOModes::allCases().indexOf(state.editQSO.mode)));
    const bool imported = contact.mode == QSOMode::other && contact.originalADIFMode.has_value();
    const QString mode = shown(LogbookWindowController::displayedQSOMode(contact));
    keepImported_->setVisible(imported && state.editQSO.mode == QSOMode::other);
    replaceImported_->setVisible(imported && state.editQSO.mode != QSOMode::other);
    keepImported_->setText(QStringLiteral("Keep imported mode ") + mode);
    {
        const QSignalBlocker block(keepImported_);
        keepImported_->setChecked(state.editPreserveImportedMode);
    }
    syncText(replaceImported_, QStringLiteral("Changing the mode will replace imported mode ") + mode + u'.');
    syncText(sent_, shown(state.editQSO.sentReport));
    syncText(received_, shown(state.editQSO.receivedReport));
    // A free text within the contact rules is shown whole, as typing into the field saves what it shows; the
    // rules bound what it costs to lay out. Only a value past them (kept by an earlier build) is shown in
    // part.
    const auto editable = [&shown](const QString& value, bool withinRules, qsizetype limit) {
        return withinRules ? value : shown(value, limit);
    };
    syncText(radio_,
             editable(state.editQSO.radioModel, !ContactFieldRules::radioModelFault(state.editQSO.radioModel),
                      ContactTextRules::maximumRadioModelCharacters));
    {
        const QSignalBlocker block(notes_);
        syncText(notes_, editable(state.editQSO.notes, !ContactFieldRules::notesFault(state.editQSO.notes),
                                  ContactTextRules::maximumNotesCharacters));
    }
    // Saved, the form closes; refused, it stays open with the sentence saying why, and Save, which keeps the
    // focus, says it.
    const bool refusedNow = refusal_->isHidden() && !state.editRefusal.isEmpty();
    syncText(refusal_, state.editRefusal);
    refusal_->setVisible(!state.editRefusal.isEmpty());
    if (refusedNow)
        scrollIntoView(refusal_);
    saveOutcome_.redraw(state.editRefusals, state.editRefusal);
}

} // namespace velmo
