/*
 * Builds the two lower cards of the CAT Connection page from the controller's attempt history.
 * PortComparisonCard turns the history's per-port summaries into rows, and it tears down and
 * rebuilds them only when a signature list of the shown values changes. RecentAttemptsCard keeps
 * one AttemptRow per attempt ID, so a refresh reuses the rows it already has, creates rows for new
 * attempts and hands rows whose attempt has left the history to removeLater. Each AttemptRow sends
 * the operator's PTT observation, note, copy and save presses to the controller by attempt ID, and
 * its update() redraws from the current ProbeAttempt. Save progress is read back from the
 * controller's press actions on every refresh, so the buttons show their working title while a
 * save waits.
 */
#include "cat/ui/attempt_panels.h"

#include "cat/ui/cat_ui_parts.h"
#include "cat/window/cat_window_controller.h"
#include "support/field_limits.h"
#include "support/ui/accessible_text.h"
#include "support/ui/bounded_field.h"
#include "support/ui/field_text.h"
#include "support/ui/focus_frame.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/going_away.h"
#include "support/ui/outcome_on_press.h"
#include "support/ui/page_frame.h"
#include "support/ui/picker_label.h"
#include "support/ui/style.h"
#include "support/ui/work_title.h"

#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

namespace velmo
{

using namespace CATUi;

namespace
{
const QString dot = QStringLiteral(" \u00B7 ");

// Each ID is formatted as uppercase hex padded to four digits, and the IDs are joined with commas.
// For example, {0x94, 0x1234} gives "0x0094, 0x1234", and an empty list gives an empty string.
QString idList(const std::vector<std::uint16_t>& ids)
{
    QStringList texts;
    for (auto id : ids)
        texts << QString::asprintf("0x%04X", unsigned(id));
    return texts.join(QStringLiteral(", "));
}

// A left-aligned row of a copy button and a save button, added to `column`.
std::pair<QPushButton*, QPushButton*> addCopyAndSave(QVBoxLayout* column, const QString& copyTitle,
                                                     const char* copyName, const QString& saveTitle,
                                                     const char* saveName)
{
    auto* row = new QHBoxLayout;
    auto* copy = button(copyTitle, "doc.on.doc");
    copy->setObjectName(copyName);
    auto* save = button(saveTitle, "square.and.arrow.down");
    save->setObjectName(saveName);
    row->addWidget(copy);
    row->addWidget(save);
    row->addStretch();
    column->addLayout(row);
    return {copy, save};
}

// A sunken horizontal rule, placed after each comparison row.
QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
} // namespace

// Converts to local time before formatting, so the date and the time both read in the user's zone.
// The date uses a fixed abbreviated-month pattern, and the time uses the locale's short format.
QString shortDateTime(const QDateTime& time)
{
    const QDateTime local = time.toLocalTime();
    const QLocale locale;
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + u' ' +
           locale.toString(local.time(), QLocale::ShortFormat);
}

PortComparisonCard::PortComparisonCard(CATWindowController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller)
{
    auto* column = new QVBoxLayout;
    column->addWidget(headline("Compare tested port candidates"));
    column->addWidget(
        secondaryText("Summary of manual attempts in this window, grouped by selected profile and "
                      "port. A matching CI-V ID does not prove the printed radio, CAT channel or PTT "
                      "wiring."));
    // Stays empty until refresh() fills it with one row per port summary.
    rows_ = new QVBoxLayout;
    column->addLayout(rows_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card(column));
}

void PortComparisonCard::refresh()
{
    // Each summary's signature combines its id, latest outcome, attempt count, latest time to the
    // millisecond and the port's metadata summary. When the signatures match those last shown, the
    // existing rows stay as they are.
    const auto summaries = controller_.state().attemptHistory.portSummaries();
    const auto metadata = controller_.serialPorts().metadataByPath();
    QStringList shown;
    for (const auto& summary : summaries)
        shown << summary.id() + summary.latestOutcome + QString::number(summary.attemptCount) +
                     summary.latestAt.toString(Qt::ISODateWithMs) +
                     (metadata.contains(summary.port) ? metadata.value(summary.port).summary() : QString());
    if (shown == shownRows_)
        return;
    shownRows_ = shown;
    // Taking item 0 until none is left empties the layout. Each item's widget, a row or a divider,
    // is deleted along with the item.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Every summary adds a row followed by a divider, so the last row also ends with a divider.
    for (const auto& summary : summaries) {
        auto* row = new QWidget;
        auto* lines = new QVBoxLayout(row);
        lines->setContentsMargins(0, 4, 0, 4);
        lines->addWidget(resultText(summary.model + dot + summary.port));
        auto* status = wrappingLabel(summary.candidateStatus());
        QFont medium = status->font();
        medium.setWeight(QFont::Medium);
        status->setFont(medium);
        lines->addWidget(status);
        auto* latest = caption(QStringLiteral("Latest attempt ") + shortDateTime(summary.latestAt) +
                               QStringLiteral(": ") + summary.latestOutcome);
        lines->addWidget(latest);
        lines->addWidget(
            caption(QStringLiteral("Attempts: %1 \u00B7 Matching IDs: %2 \u00B7 Other IDs: %3 \u00B7 "
                                   "Without ID: %4 \u00B7 Full status: %5")
                        .arg(summary.attemptCount)
                        .arg(summary.matchingIDCount)
                        .arg(summary.mismatchedIDCount)
                        .arg(summary.withoutIDCount)
                        .arg(summary.statusCount)));
        if (!summary.observedIDs.empty()) {
            auto* ids = caption(QStringLiteral("CI-V IDs seen: ") + idList(summary.observedIDs), false);
            ids->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            lines->addWidget(ids);
        }
        // Metadata is looked up by the summary's port path. A port with no metadata entry gets no
        // details line.
        if (const auto found = metadata.find(summary.port); found != metadata.end())
            lines->addWidget(caption(found->summary()));
        rows_->addWidget(row);
        rows_->addWidget(divider());
    }
}

// One collapsible attempt: its label lines, and when expanded the observation
// picker, the note, copy and save, and the full report.
class AttemptRow : public QWidget
{
  public:
    // The details part is built hidden, and only the arrow toggles it. The object name is made
    // from the attempt UUID without braces.
    AttemptRow(CATWindowController& controller, const QUuid& id, QWidget* parent = nullptr)
        : QWidget(parent), controller_(controller), id_(id)
    {
        setObjectName("attempt-" + id.toString(QUuid::WithoutBraces));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 4, 0, 4);
        auto* header = new QHBoxLayout;
        toggle_ = new QToolButton;
        toggle_->setObjectName("expand");
        toggle_->setArrowType(Qt::RightArrow);
        toggle_->setAutoRaise(true);
        header->addWidget(toggle_, 0, Qt::AlignTop);
        auto* label = new QVBoxLayout;
        title_ = wrappingLabel({});
        port_ = caption({});
        port_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        outcome_ = caption({});
        observed_ = caption({}, false);
        observed_->setObjectName("observed");
        label->addWidget(title_);
        label->addWidget(port_);
        label->addWidget(outcome_);
        label->addWidget(observed_);
        header->addLayout(label, 1);
        layout->addLayout(header);

        details_ = new QWidget;
        auto* details = new QVBoxLayout(details_);
        details->setContentsMargins(24, 0, 0, 0);
        details->addWidget(
            caption("What did you observe at the radio during this attempt? The app cannot measure "
                    "PTT safety."));
        auto* pickerRow = new QHBoxLayout;
        picker_ = new QComboBox;
        pickerRow->addWidget(tiedLabel(QStringLiteral("Radio PTT behavior"), picker_));
        picker_->setObjectName("pttObservation");
        pickerRow->addWidget(picker_);
        pickerRow->addStretch();
        details->addLayout(pickerRow);
        note_ = new QLineEdit;
        note_->setObjectName("observationNote");
        note_->setPlaceholderText("Optional observation note");
        note_->setAccessibleName(note_->placeholderText());
        boundField(note_, FieldLimits::radioNote);
        details->addWidget(note_);
        std::tie(copy_, save_) = addCopyAndSave(details, QStringLiteral("Copy report"), "copyReport",
                                                QString::fromUtf8("Save report…"), "saveReport");
        report_ = resultText();
        report_->setObjectName("exportReport");
        QFont small = report_->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        report_->setFont(small);
        details->addWidget(report_);
        details_->setVisible(false);
        layout->addWidget(details_);

        // Flips the details' visibility and then sets the arrow from the result: down when open,
        // right when closed.
        connect(toggle_, &QToolButton::clicked, this, [this] {
            details_->setVisible(!details_->isVisible());
            toggle_->setArrowType(details_->isVisible() ? Qt::DownArrow : Qt::RightArrow);
        });
        // The combo index is used directly as an index into allOperatorPTTObservations. This holds
        // because update() fills the picker from that same list in the same order.
        connect(picker_, &QComboBox::activated, this, [this](int index) {
            controller_.setPTTObservation(id_, allOperatorPTTObservations[size_t(index)]);
        });
        // Each edit goes to the controller under this row's attempt ID. The row itself never
        // stores the note.
        bindFieldText(note_, this,
                      [this](const QString& text) { controller_.reports.setObservationNote(id_, text); });
        // The attempt is looked up at press time. If it is no longer in the history, the press
        // copies nothing.
        connect(copy_, &QPushButton::clicked, this, [this] {
            if (const ProbeAttempt* attempt = controller_.state().attemptHistory.find(id_))
                QGuiApplication::clipboard()->setText(attempt->exportReport());
        });
        // Built with the button's own text and "Saving…". update() switches between them through
        // setWorking.
        saveTitle_ = new WorkTitle(save_, save_->text(), QStringLiteral("Saving…"));
        // A press while this report is still being saved is told so on the button.
        connect(save_, &QPushButton::clicked, this,
                saveOutcome_.onPress(
                    save_, [this] { return saveRefusals(); },
                    [this] { controller_.reports.saveReportOf(id_, save_); }));
    }

    // The row's controls in the order they stand on screen.
    QList<QWidget*> keyboardOrder() const { return {toggle_, picker_, note_, copy_, save_, report_}; }

    // Runs on every refresh of the card, so every label, the picker and the report are rewritten
    // from the given attempt each time.
    void update(const ProbeAttempt& attempt)
    {
        setText(title_, attempt.action + dot + attempt.model + dot + shortDateTime(attempt.startedAt));
        // The arrow opens this attempt: it is spoken as the attempt's first line.
        syncAccessibleName(toggle_, title_->text());
        setText(port_, attempt.port);
        setText(outcome_, attempt.outcome);
        // Any value other than notRecorded counts as observed. When nothing is recorded, both the
        // "Operator observed" line and the note field are hidden.
        const bool observed = attempt.pttObservation != OperatorPTTObservation::notRecorded;
        observed_->setVisible(observed);
        setText(observed_, observed ? QStringLiteral("Operator observed: ") + rawValue(attempt.pttObservation)
                                    : QString());
        // An unexpected-transmit observation is drawn in orange. Every other observation uses the
        // secondary style.
        if (attempt.pttObservation == OperatorPTTObservation::unexpectedTransmit)
            Style::colored(observed_, Style::orange());
        else
            Style::secondary(observed_);
        // Filled here, with the attempt's observation current from the first.
        QList<PickerChoice> observations;
        for (auto observation : allOperatorPTTObservations)
            observations.append({rawValue(observation), int(observation)});
        // The choices are rebuilt on every update, with the attempt's current observation passed
        // as the selected value.
        showChoices(picker_, observations, int(attempt.pttObservation));
        note_->setVisible(observed);
        // The note is kept on one line with single spaces: tidied only once the operator has left it.
        if (!note_->hasFocus())
            showFieldText(note_, attempt.observationNote);
        setText(report_, attempt.exportReport());
        // Null when no save has been requested for this attempt. In that case the button is not
        // marked working and its outcome is not redrawn.
        const PressAction* save = controller_.reports.reportSave(id_);
        saveTitle_->setWorking(save != nullptr && save->waiting());
        if (save != nullptr)
            saveOutcome_.redraw(save->refusals(), save->answer());
    }

  private:
    // Gives the current save's refusal count for the press handler, or 0 when this attempt has no
    // save.
    quint64 saveRefusals() const
    {
        const PressAction* save = controller_.reports.reportSave(id_);
        return save != nullptr ? save->refusals() : 0;
    }

    CATWindowController& controller_;
    // The attempt's key in the controller's history. The row never holds the attempt itself; every
    // action looks it up or addresses it by this ID.
    QUuid id_;
    QToolButton* toggle_;
    QLabel* title_;
    QLabel* port_;
    QLabel* outcome_;
    QLabel* observed_;
    QWidget* details_;
    QComboBox* picker_;
    QLineEdit* note_;
    QPushButton* copy_;
    QPushButton* save_;
    WorkTitle* saveTitle_;
    OutcomeOnPress saveOutcome_;
    QLabel* report_;
};

// Stacks the heading with Clear history, the copy-all and save-all buttons, the rows and a save
// message. The message stays hidden until the controller has text for it.
RecentAttemptsCard::RecentAttemptsCard(CATWindowController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller)
{
    auto* column = new QVBoxLayout;
    auto* header = new QHBoxLayout;
    title_ = headline("Recent CAT attempts");
    showFocusFrame(title_);
    title_->setWordWrap(false);
    header->addWidget(title_);
    header->addStretch();
    auto* clear = button("Clear history", "trash");
    clear->setObjectName("clearHistory");
    header->addWidget(clear);
    column->addLayout(header);
    // Copy-all is needed only to wire its click, so only Save all is kept as a member.
    QPushButton* copyAll = nullptr;
    std::tie(copyAll, saveAll_) = addCopyAndSave(column, QStringLiteral("Copy all reports"), "copyAllReports",
                                                 QString::fromUtf8("Save all reports…"), "saveAllReports");
    column->addWidget(
        caption("Up to 20 attempts are kept in this window until you close it or clear them. Reports "
                "include local port paths and CI-V frames; only Save writes one to disk."));
    rows_ = new QVBoxLayout;
    column->addLayout(rows_);
    saveMessage_ = caption({}, false);
    saveMessage_->setObjectName("reportSaveMessage");
    saveMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(saveMessage_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card(column));

    connect(clear, &QPushButton::clicked, &controller_.reports, &CATReportsController::clearHistory);
    // Puts only the first part of the pair from prepareBundle on the clipboard.
    connect(copyAll, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(controller_.reports.prepareBundle().first); });
    saveAllTitle_ = new WorkTitle(saveAll_, saveAll_->text(), QStringLiteral("Saving…"));
    // A press while the bundle is still being saved is told so on the button.
    connect(saveAll_, &QPushButton::clicked, this,
            saveAllOutcome_.onPress(
                saveAll_, [this] { return controller_.reports.bundleSave().refusals(); },
                [this] { saveHistoryBundle(); }));
}

// Used by settleFocus on the page when the focused widget lay inside this card and cannot take the
// focus back.
QWidget* RecentAttemptsCard::restingPlace() const
{
    return title_;
}

void RecentAttemptsCard::saveHistoryBundle()
{
    controller_.reports.saveAllReports(saveAll_);
}

// Reconciles the rows with the history by ID. A row found in rowByID_ is moved into kept and
// updated. An attempt with no row gets a new one. Whatever is still in rowByID_ afterwards belongs
// to attempts no longer in the history and goes to removeLater.
void RecentAttemptsCard::refresh()
{
    const auto& attempts = controller_.state().attemptHistory.attempts();
    std::map<QUuid, AttemptRow*> kept;
    for (const auto& attempt : attempts) {
        auto found = rowByID_.find(attempt.id);
        AttemptRow* row =
            found != rowByID_.end() ? found->second : new AttemptRow(controller_, attempt.id, this);
        if (found != rowByID_.end())
            rowByID_.erase(found);
        kept[attempt.id] = row;
        row->update(attempt);
    }
    for (auto& [id, row] : rowByID_) {
        removeLater(row);
    }
    // rowByID_ now holds only current attempts. The loop below deletes only the layout items and
    // not their widgets, so every kept row is re-added in history order rather than rebuilt.
    rowByID_ = kept;
    // Lay the rows out newest first.
    while (QLayoutItem* item = rows_->takeAt(0))
        delete item;
    std::vector<QUuid> shown;
    for (const auto& attempt : attempts) {
        shown.push_back(attempt.id);
        rows_->addWidget(rowByID_[attempt.id]);
    }
    // Sibling and Tab order are reworked only when the sequence of shown IDs differs from the last
    // one laid out.
    if (shown != orderedIDs_)
        followScreenOrder(shown);
    // The bundle save always exists as a reference, unlike a per-attempt save, so its state is
    // drawn without a null check.
    const PressAction& bundleSave = controller_.reports.bundleSave();
    saveAllTitle_->setWorking(bundleSave.waiting());
    saveAllOutcome_.redraw(bundleSave.refusals(), bundleSave.answer());
    // The save message is hidden whenever it is empty, so no blank caption takes space.
    const QString& message = controller_.state().reportSaveMessage.text;
    setText(saveMessage_, message);
    saveMessage_->setVisible(!message.isEmpty());
}

// Keyboard order starts at Save all and then runs through each row's controls in shown order.
// Reading order lists the rows in the same order and ends with the save message. orderedIDs_ is
// updated last, so the next refresh can compare against it.
void RecentAttemptsCard::followScreenOrder(const std::vector<QUuid>& shown)
{
    QList<QWidget*> siblings;
    QList<QWidget*> keys = {saveAll_};
    for (const QUuid& id : shown) {
        AttemptRow* row = rowByID_.at(id);
        siblings << row;
        keys << row->keyboardOrder();
    }
    siblings << saveMessage_;
    orderSiblings(siblings);
    chainTabOrder(keys);
    orderedIDs_ = shown;
}

} // namespace velmo
