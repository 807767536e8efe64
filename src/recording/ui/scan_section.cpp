/*
 * Shows the whole-file scan for one mode: a start and stop row, a busy indicator or section
 * progress, a status line, a collapsible list of readable messages with an inspect button on each
 * row, and a report save button. The constructor builds the widgets once. refresh is then called
 * repeatedly and reads the shared workbench state to set what is enabled and visible and where the
 * keyboard focus goes. refreshResults replaces the message rows only when the scan result's serial
 * changes. buildRows fills the rows lazily, only while the group is open. Two scanRow overloads
 * turn FT8 and FT4 validated candidates into one ScanRow shape, so one row builder serves both
 * modes.
 */
#include "recording/ui/scan_section.h"

#include "digital/ui/panel_text.h"
#include "digital/ui/panel_widgets.h"
#include "recording/digital_recording_workbench.h"
#include "recording/ui/mode_card_texts.h"
#include "recording/ui/wav_analysis_panel.h"
#include "support/ui/accessible_action_button.h"
#include "support/ui/accessible_text.h"
#include "support/ui/focus_frame.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/style.h"
#include "support/ui/work_title.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo
{

namespace
{
// A default-constructed QColor is invalid, so calling this without a colour gives a
// secondary-styled note.
QLabel* note(const QString& text, const QColor& colour = {})
{
    QLabel* label = PanelText::small(text);
    if (colour.isValid())
        Style::colored(label, colour);
    else
        Style::secondary(label);
    return label;
}

// What one readable item of a whole-file scan shows: its message text and the notes beside it.
struct ScanRow {
    // Set to "Telemetry hex: " for telemetry messages and left empty otherwise. It is placed
    // between the timing text and the message text.
    QString prefix;
    // Empty when the candidate has no message text. In that case the row shows no text, and the
    // inspect button's description names it "validated codeword".
    std::optional<std::string> text;
    // Notes are created without a parent and are laid out after the message text in the row.
    std::vector<QLabel*> notes;
};

// An FT8 row gets at most one hash note: an orange "possible hash match" that names the call, or
// an orange "hash collision". A recovery label, when present, adds a second, secondary note.
ScanRow scanRow(const FT8ValidatedCandidate& c)
{
    ScanRow row;
    row.prefix = c.message.status == FT8MessageUnpackStatus::telemetry ? "Telemetry hex: " : "";
    row.text = c.message.text;
    if (c.hashMatch.kind == FT8HashMatch::Kind::possible)
        row.notes.push_back(
            note("possible hash match: " + QString::fromStdString(c.hashMatch.call), Style::orange()));
    else if (c.hashMatch.kind == FT8HashMatch::Kind::collision)
        row.notes.push_back(note("hash collision", Style::orange()));
    if (const std::optional<std::string> recovery = c.recoveryLabel())
        row.notes.push_back(note(QString::fromStdString(*recovery)));
    return row;
}

// FT4 candidates give the message through message(), which may be empty. A refined candidate shows
// only "refined", even if it was also accepted after correction.
ScanRow scanRow(const FT4ValidatedCandidate& c)
{
    ScanRow row;
    const std::optional<FT8MessageUnpackResult>& message = c.message();
    row.prefix = message && message->status == FT8MessageUnpackStatus::telemetry ? "Telemetry hex: " : "";
    row.text = message ? message->text : std::nullopt;
    if (c.wasRefined())
        row.notes.push_back(note("refined"));
    else if (c.inspection.acceptedAfterCorrection())
        row.notes.push_back(note("corrected"));
    return row;
}
} // namespace

template <typename Mode>
WholeFileScanSection<Mode>::WholeFileScanSection(DigitalRecordingWorkbench& workbench, QWidget* parent)
    : QWidget(parent), workbench_(workbench)
{
    const ModeCardTexts& t = cardTexts<Mode>();
    QVBoxLayout* layout = panelColumn(this);
    heading_ = PanelText::subheadline(t.scanTitle);
    showFocusFrame(heading_);
    layout->addWidget(heading_);
    layout->addWidget(PanelText::caption(t.scanCaption));
    auto* row = new QHBoxLayout;
    // The button is created blank and disabled. refresh sets its text, description, enabled state
    // and action through configure.
    scan_ = new AccessibleActionButton({}, {}, false, {});
    scan_->setObjectName(t.scanObject);
    stop_ = new QPushButton(t.stopButton);
    stop_->setObjectName(t.stopObject);
    connect(stop_, &QPushButton::clicked, this, [this] { workbench_.stopScan(Mode::protocol.mode); });
    // The busy indicator stands in for the progress bar while the scan is running but has not yet
    // reported its section total.
    preparing_ = smallBusyIndicator(t.preparingName);
    progress_ = new QProgressBar;
    progress_->setFixedWidth(120);
    progress_->setTextVisible(false);
    progress_->setAccessibleName(t.progressName);
    row->addWidget(scan_);
    row->addWidget(stop_);
    row->addWidget(preparing_);
    row->addWidget(progress_);
    row->addStretch(1);
    layout->addLayout(row);
    status_ = PanelText::caption();
    status_->setObjectName(t.scanStatusObject);
    layout->addWidget(status_);

    // The counts, failures, message group, save button and report note sit in one container, so
    // refreshResults can hide them all at once when there is no result.
    results_ = new QWidget;
    auto* results = new QVBoxLayout(results_);
    results->setContentsMargins(0, 0, 0, 0);
    results->setSpacing(6);
    counts_ = PanelText::caption();
    failures_ = PanelText::captionPrimary();
    Style::colored(failures_, Style::orange());
    messages_ = new DisclosureGroup;
    messages_->setObjectName(t.resultsObject);
    // Rows are built only when the group is opened. A large scan therefore creates no labels or
    // buttons until the user asks for them.
    connect(messages_, &DisclosureGroup::openChanged, this, [this](bool open) {
        if (open)
            buildRows();
    });
    auto* save = new QPushButton(t.saveButton);
    save->setObjectName(t.saveObject);
    save->setAccessibleDescription(t.saveDescription);
    // refresh calls setWorking with the save's waiting state, which switches the button text to
    // "Saving…" until the save completes.
    saveTitle_ = new WorkTitle(save, save->text(), QStringLiteral("Saving…"));
    const PressAction& reportSave = workbench_.reportSave(Mode::protocol.mode);
    // The press handler is built by saveOutcome_ from the refusal check and the save call. refresh
    // redraws saveOutcome_ with the current refusals and answer.
    connect(save, &QPushButton::clicked, this,
            saveOutcome_.onPress(
                save, [&reportSave] { return reportSave.refusals(); },
                [this, save] { workbench_.saveDigitalDecodeReport(Mode::protocol.mode, save); }));
    results->addWidget(counts_);
    results->addWidget(failures_);
    results->addWidget(messages_);
    results->addWidget(save, 0, Qt::AlignLeft);
    results->addWidget(PanelText::caption(t.reportNote));
    layout->addWidget(results_);
    // The report status sits outside results_, so it stays visible even when results_ is hidden.
    reportStatus_ = PanelText::caption();
    reportStatus_->setObjectName(t.reportStatusObject);
    layout->addWidget(reportStatus_);
}

template <typename Mode> void WholeFileScanSection<Mode>::refresh()
{
    const DigitalPageState& s = workbench_.state;
    const ModeWorkspace<Mode>& w = s.workspace<Mode>();
    const ModeCardTexts& t = cardTexts<Mode>();
    // A running check blocks the scan only for modes that mark check and search as exclusive.
    const bool checkBlocks = Mode::checkAndSearchExclusive && w.check.inProgress;
    // Scanning needs a selected WAV, no search in progress, no blocking check, and the workbench's
    // holdsTransmission test for this mode.
    const bool enabled =
        s.wavURL && !w.search.inProgress && !checkBlocks && s.holdsTransmission(Mode::protocol.mode);
    const bool running = w.scan.running();
    const bool stopping = w.scan.stopping();
    const auto scan = [this] { workbench_.scanWholeRecording(Mode::protocol.mode); };
    // The focus follows the scan without leaving the section: from the scan button to Stop while the scan
    // runs, to the heading once Stop is pressed, back to the scan button when it is over. A control is
    // shown or enabled before the focus moves to it, and the focus moves before its control goes, as
    // Qt would otherwise pass it down the Tab chain.
    if (running)
        stop_->setVisible(true);
    if (running && !stopping)
        stop_->setEnabled(true);
    // The scan button's focus waits on Stop, then on the heading once Stop goes off.
    scanFocus_.switchControl(scan_, enabled, {stop_, heading_});
    scan_->configure(t.scanButton, t.scanDescription, enabled, scan);
    if (!running || stopping)
        handFocusOver(stop_, nullptr, {scan_, heading_});
    stop_->setEnabled(!stopping);
    stop_->setVisible(running);
    // If total is 0, the indicator shows. With total 4 and progress 1, the bar shows 1 of 4 and
    // reads "1 of 4 sections".
    preparing_->setVisible(running && w.scan.total < 1);
    progress_->setVisible(running && w.scan.total >= 1);
    // The range is set only once the total is known. A QProgressBar with range 0..0 would draw
    // Qt's busy animation instead.
    if (w.scan.total >= 1) {
        progress_->setRange(0, w.scan.total);
        progress_->setValue(w.scan.progress);
        syncAccessibleDescription(progress_,
                                  QString("%1 of %2 sections").arg(w.scan.progress).arg(w.scan.total));
    }
    PanelText::showText(status_, w.scan.status);
    const PressAction& reportSave = workbench_.reportSave(Mode::protocol.mode);
    saveTitle_->setWorking(reportSave.waiting());
    saveOutcome_.redraw(reportSave.refusals(), reportSave.answer());
    PanelText::showText(reportStatus_, w.scan.reportStatus.text);
    refreshResults();
}

template <typename Mode> void WholeFileScanSection<Mode>::refreshResults()
{
    const ModeWorkspace<Mode>& w = workbench_.state.workspace<Mode>();
    results_->setVisible(w.scan.result.has_value());
    // The serial changes for each new result. The row list and its button pointers are cleared
    // together, so the enable loop never reaches buttons from an old result.
    if (w.scan.resultSerial != rowsSerial_) {
        rowsSerial_ = w.scan.resultSerial;
        rowsBuilt_ = false;
        clearLayout(messages_->content());
        inspectButtons_.clear();
        if (w.scan.result) {
            const auto& result = *w.scan.result;
            // Used for both the counts line and the group title. For example, 3 of 4 sections, 12
            // positions and 2 readable items gives the title "Whole-file results (2)".
            const size_t readable = result.readableMessages().size();
            counts_->setText(
                QString("%1 of %2 section(s) checked; %3 timing position(s), %4 readable item(s).")
                    .arg(result.segments.size())
                    .arg(result.totalSegments)
                    .arg(result.timingCandidateCount())
                    .arg(readable));
            failures_->setText(QString::number(result.readFailureCount()) +
                               " timing position(s) could not be read.");
            // The failure line shows only when at least one timing position could not be read.
            failures_->setVisible(result.readFailureCount() >= 1);
            messages_->setTitle(cardTexts<Mode>().resultsTitle.arg(readable));
        }
    }
    // If the group is already open when a new result arrives, the rows are rebuilt at once.
    // buildRows returns early if they already exist.
    if (messages_->isOpen())
        buildRows();
    // Row buttons follow the mode's busy state without a rebuild.
    const bool enabled = !w.symbols.inProgress && !w.search.inProgress;
    // buildRows creates the buttons with inspectEnabled_, so comparing against it matches the
    // buttons' actual state. The loop runs only when the busy state changes.
    if (enabled != inspectEnabled_) {
        inspectEnabled_ = enabled;
        for (AccessibleActionButton* button : inspectButtons_) {
            // A row's button leaves the focus in its section, not with Qt's next control.
            if (!enabled)
                handFocusOver(button, nullptr, {scan_, heading_});
            button->setEnabled(enabled);
        }
    }
}

template <typename Mode> void WholeFileScanSection<Mode>::buildRows()
{
    const ModeWorkspace<Mode>& w = workbench_.state.workspace<Mode>();
    // rowsBuilt_ is reset only by refreshResults on a new serial, so each result is built at most
    // once.
    if (rowsBuilt_ || !w.scan.result)
        return;
    rowsBuilt_ = true;
    inspectEnabled_ = !w.symbols.inProgress && !w.search.inProgress;
    const char* modeName = Mode::texts.name;
    // Rows go into a container that joins the open group once complete, so the page lays them out once
    // rather than once per row.
    auto* rows = new QWidget;
    QVBoxLayout* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(6);
    for (const auto& c : w.scan.result->readableMessages()) {
        ScanRow content = scanRow(c);
        // A start of 1.234 s at 1500 Hz gives "1.23 s · 1500.0 Hz · ", followed by the prefix and
        // the message text.
        QLabel* text = PanelText::captionPrimary(
            QString::asprintf("%.2f s · %.1f Hz · ", c.sync.startSeconds, c.sync.baseFrequencyHz) +
            content.prefix + QString::fromStdString(content.text.value_or("")));
        text->setWordWrap(false);
        PanelText::setSelectable(text);
        const QString name =
            content.text ? QString::fromStdString(*content.text) : QString("validated codeword");
        // The sync is copied into the lambda, so the button keeps its position even after the scan
        // result is replaced.
        const auto sync = c.sync;
        auto* inspect = new AccessibleActionButton(
            QString::asprintf("Inspect %s at %.2f s", modeName, sync.startSeconds),
            QString::asprintf("Inspect %s message %s at %.3f seconds and %.1f hertz", modeName,
                              name.toUtf8().constData(), sync.startSeconds, sync.baseFrequencyHz),
            inspectEnabled_, [this, sync] { workbench_.inspectSymbols(sync); });
        inspectButtons_.push_back(inspect);
        auto* row = new QHBoxLayout;
        row->addWidget(text);
        for (QLabel* label : content.notes)
            row->addWidget(label);
        row->addStretch(1);
        row->addWidget(inspect);
        rowsLayout->addLayout(row);
    }
    messages_->content()->addWidget(rows);
    putInScreenOrder(rows);
}

// The member templates are defined in this file, so only these two explicitly instantiated modes
// can use WholeFileScanSection.
template class WholeFileScanSection<FT8RecordingMode>;
template class WholeFileScanSection<FT4RecordingMode>;

} // namespace velmo
