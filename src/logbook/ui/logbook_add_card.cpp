#include "logbook/ui/logbook_add_card.h"

#include "logbook/logbook_window_controller.h"
#include "logbook/ui/logbook_widgets.h"
#include "support/ui/style.h"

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

    startedAt_ = addTimeRow(column, "qsoStartedAt", this);
    connect(startedAt_, &QDateTimeEdit::dateTimeChanged, this,
            [&state](const QDateTime& local) { state.qsoStartedAt = local.toUTC(); });

    auto* callRow = new QHBoxLayout;
    callsign_ = field(QStringLiteral("Worked callsign"), "qsoCallsign", this);
    frequency_ = field(QStringLiteral("Frequency in MHz"), "qsoFrequencyMHz", this);
    callRow->addWidget(callsign_);
    callRow->addWidget(frequency_);
    column->addLayout(callRow);
    // A typed callsign opens a draft, which shows "Clear unsaved draft": redraw on each edit.
    connect(callsign_, &QLineEdit::textEdited, this, [this, &state](const QString& text) {
        state.qsoCallsign = text;
        refresh();
    });
    connect(frequency_, &QLineEdit::textEdited, this,
            [&state](const QString& text) { state.qsoFrequencyMHz = text; });

    mode_ = addModeRow(column, "qsoMode", this);
    connect(mode_, &QComboBox::activated, this,
            [&state](int index) { state.qsoMode = QSOModes::allCases().value(index, QSOMode::ssb); });

    auto* reportRow = new QHBoxLayout;
    sent_ = field(QStringLiteral("Report sent (optional)"), "qsoSentReport", this);
    received_ = field(QStringLiteral("Report received (optional)"), "qsoReceivedReport", this);
    reportRow->addWidget(sent_);
    reportRow->addWidget(received_);
    column->addLayout(reportRow);
    connect(sent_, &QLineEdit::textEdited, this,
            [&state](const QString& text) { state.qsoSentReport = text; });
    connect(received_, &QLineEdit::textEdited, this,
            [&state](const QString& text) { state.qsoReceivedReport = text; });

    radioNote_ = caption(QString(), true, this);
    radioNote_->setObjectName("radioNote");
    column->addWidget(radioNote_);
    notes_ = notesEditor(QStringLiteral("Contact notes (optional)"), this);
    notes_->setObjectName("qsoNotes");
    column->addWidget(notes_);
    connect(notes_, &QPlainTextEdit::textChanged, this,
            [this, &state] { state.qsoNotes = notes_->toPlainText(); });

    auto* buttons = new QHBoxLayout;
    save_ =
        button(QStringLiteral("Save contact"), QStringLiteral("square.and.arrow.down"), "saveContact", this);
    clearDraft_ = button(QStringLiteral("Clear unsaved draft"), QString(), "clearDraft", this);
    buttons->addWidget(save_);
    buttons->addWidget(clearDraft_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(save_, &QPushButton::clicked, &controller_, &LogbookWindowController::saveLogbookContact);
    connect(clearDraft_, &QPushButton::clicked, &controller_, &LogbookWindowController::clearDraft);

    status_ = caption(QString(), false, this);
    status_->setObjectName("logbookStatus");
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(status_);
    refresh();
}

void LogbookAddCard::refresh()
{
    const LogbookPageState& state = controller_.state;
    const QSignalBlocker blockTime(startedAt_);
    syncDateTime(startedAt_, state.qsoStartedAt);
    syncText(callsign_, state.qsoCallsign);
    syncText(frequency_, state.qsoFrequencyMHz);
    syncIndex(mode_, static_cast<int>(QSOModes::allCases().indexOf(state.qsoMode)));
    syncText(sent_, state.qsoSentReport);
    syncText(received_, state.qsoReceivedReport);
    syncText(radioNote_, QStringLiteral("Radio note:") + u' ' + controller_.selectedRadioModel() + u' ' +
                             QStringLiteral("(selected model)"));
    {
        const QSignalBlocker blockNotes(notes_);
        syncText(notes_, state.qsoNotes);
    }
    save_->setEnabled(!state.logbookImportInProgress && !state.editingQSOID);
    clearDraft_->setVisible(!state.qsoCallsign.isEmpty());
    syncText(status_, state.logbookStatus);
}

} // namespace velmo
