#include "recording/ui/scan_section.h"

#include "ft8/sync/ft4_sync_analyzer.h"
#include "ft8/sync/ft8_sync_analyzer.h"
#include "recording/digital_recording_workbench.h"
#include "recording/ui/panel_text.h"
#include "recording/ui/panel_widgets.h"
#include "recording/ui/wav_analysis_panel.h"
#include "support/ui/accessible_action_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo
{

namespace
{
QString rowText(double start, double base, const QString& prefix, const QString& text)
{
    return QString::asprintf("%.2f s · %.1f Hz · ", start, base) + prefix + text;
}

QString inspectLabel(const char* mode, const std::optional<std::string>& text, double start, double base)
{
    const QString name = text ? QString::fromStdString(*text) : QString("validated codeword");
    return QString::asprintf("Inspect %s message %s at %.3f seconds and %.1f hertz", mode,
                             name.toUtf8().constData(), start, base);
}

QLabel* note(const QString& text, const QColor& colour = {})
{
    QLabel* label = PanelText::small(text);
    if (colour.isValid())
        PanelText::setColour(label, colour);
    else
        PanelText::setSecondary(label);
    return label;
}
} // namespace

WholeFileScanSection::WholeFileScanSection(DigitalRecordingWorkbench& workbench, bool ft4, QWidget* parent)
    : QWidget(parent), workbench_(workbench), ft4_(ft4)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(
        PanelText::subheadline(ft4 ? "Scan entire local WAV for FT4" : "Scan entire local WAV"));
    layout->addWidget(PanelText::caption(ft4 ? "Check consecutive 7.5-second sections from the start of this "
                                               "file, up to 80 sections. Signals crossing "
                                               "a section boundary may be missed."
                                             : "Check consecutive 15-second sections from the start of this "
                                               "file. At most 40 sections are read; "
                                               "signals crossing a section boundary may be missed."));
    auto* row = new QHBoxLayout;
    scan_ = new AccessibleActionButton({}, {}, false, {});
    scan_->setObjectName(ft4 ? "scanFT4" : "scanFT8");
    stop_ = new QPushButton(ft4 ? "Stop FT4 scan" : "Stop scan");
    stop_->setObjectName(ft4 ? "stopFT4" : "stopFT8");
    connect(stop_, &QPushButton::clicked, this,
            [this] { ft4_ ? workbench_.stopFT4Scan() : workbench_.stopFT8Scan(); });
    preparing_ = smallBusyIndicator();
    preparing_->setAccessibleName(ft4 ? "Preparing FT4 whole-file scan" : "Preparing FT8 whole-file scan");
    progress_ = new QProgressBar;
    progress_->setFixedWidth(120);
    progress_->setTextVisible(false);
    progress_->setAccessibleName(ft4 ? "FT4 whole-file scan progress" : "FT8 whole-file scan progress");
    row->addWidget(scan_);
    row->addWidget(stop_);
    row->addWidget(preparing_);
    row->addWidget(progress_);
    row->addStretch(1);
    layout->addLayout(row);
    status_ = PanelText::caption();
    status_->setObjectName(ft4 ? "ft4RecordingStatus" : "ft8RecordingStatus");
    layout->addWidget(status_);

    results_ = new QWidget;
    auto* results = new QVBoxLayout(results_);
    results->setContentsMargins(0, 0, 0, 0);
    results->setSpacing(6);
    counts_ = PanelText::caption();
    failures_ = PanelText::captionPrimary();
    PanelText::setColour(failures_, PanelText::orange());
    messages_ = new DisclosureGroup;
    messages_->setObjectName(ft4 ? "ft4WholeFileResults" : "ft8WholeFileResults");
    messages_->setOpen(true);
    auto* save = new QPushButton(ft4 ? "Save FT4 result report" : "Save FT8 result report");
    save->setObjectName(ft4 ? "saveFT4Report" : "saveFT8Report");
    save->setAccessibleDescription(
        ft4 ? "Saves validated FT4 messages and file-relative times to a local JSON file."
            : "Saves validated FT8 messages and file-relative times to a local JSON file.");
    connect(save, &QPushButton::clicked, this, [this] { workbench_.saveDigitalDecodeReport(ft4_); });
    results->addWidget(counts_);
    results->addWidget(failures_);
    results->addWidget(messages_);
    results->addWidget(save, 0, Qt::AlignLeft);
    results->addWidget(PanelText::caption(ft4 ? "JSON report: validated messages and times relative to the "
                                                "selected WAV. The filename does not verify "
                                                "the source file's contents."
                                              : "JSON report: validated messages and times relative to the "
                                                "selected WAV. Hash hints remain unverified."));
    layout->addWidget(results_);
    reportStatus_ = PanelText::caption();
    reportStatus_->setObjectName(ft4 ? "ft4ReportStatus" : "ft8ReportStatus");
    layout->addWidget(reportStatus_);
}

void WholeFileScanSection::refresh()
{
    const DigitalPageState& s = workbench_.state;
    const double duration = s.wavSummary ? s.wavSummary->durationSeconds : 0;
    const bool running = ft4_ ? s.ft4ScanCancellation != nullptr : s.ft8ScanCancellation != nullptr;
    const bool cancelled = ft4_ ? running && s.ft4ScanCancellation->isCancelled()
                                : running && s.ft8ScanCancellation->isCancelled();
    const bool enabled = ft4_
                             ? s.wavURL && !s.ft4SearchInProgress && duration >= FT4SyncAnalyzer::totalSeconds
                             : s.wavURL && !s.ft8SearchInProgress && !s.ft8SyncInProgress &&
                                   duration >= FT8SyncAnalyzer::totalSeconds;
    scan_->configure(
        ft4_ ? "Scan whole WAV for FT4" : "Scan whole WAV for FT8",
        ft4_ ? "Scan the selected local WAV for FT4 messages"
             : "Scan the selected local WAV for FT8 messages",
        enabled, [this] { ft4_ ? workbench_.scanWholeFT4Recording() : workbench_.scanWholeFT8Recording(); });
    const int progress = ft4_ ? s.ft4RecordingProgress : s.ft8RecordingProgress;
    const int total = ft4_ ? s.ft4RecordingTotal : s.ft8RecordingTotal;
    stop_->setVisible(running);
    stop_->setEnabled(!cancelled);
    preparing_->setVisible(running && total < 1);
    progress_->setVisible(running && total >= 1);
    if (total >= 1) {
        progress_->setRange(0, total);
        progress_->setValue(progress);
        progress_->setAccessibleDescription(QString("%1 of %2 sections").arg(progress).arg(total));
    }
    PanelText::showText(status_, ft4_ ? s.ft4RecordingStatus : s.ft8RecordingStatus);
    PanelText::showText(reportStatus_, ft4_ ? s.ft4ReportStatus : s.ft8ReportStatus);
    refreshResults();
}

void WholeFileScanSection::refreshResults()
{
    const DigitalPageState& s = workbench_.state;
    const bool present = ft4_ ? s.ft4RecordingResult.has_value() : s.ft8RecordingResult.has_value();
    results_->setVisible(present);
    clearLayout(messages_->content());
    if (!present)
        return;
    const auto fill = [&](const auto& result, auto addRow) {
        const auto readable = result.readableMessages();
        counts_->setText(QString("%1 of %2 section(s) checked; %3 timing position(s), %4 readable item(s).")
                             .arg(result.segments.size())
                             .arg(result.totalSegments)
                             .arg(result.timingCandidateCount())
                             .arg(readable.size()));
        failures_->setText(QString::number(result.readFailureCount()) +
                           " timing position(s) could not be read.");
        failures_->setVisible(result.readFailureCount() >= 1);
        messages_->setTitle(
            QString(ft4_ ? "Whole-file FT4 results (%1)" : "Whole-file results (%1)").arg(readable.size()));
        for (const auto& candidate : readable)
            addRow(candidate);
    };
    const auto addLine = [this](QLabel* text, std::vector<QLabel*> notes, AccessibleActionButton* button) {
        auto* row = new QHBoxLayout;
        row->addWidget(text);
        for (QLabel* label : notes)
            row->addWidget(label);
        row->addStretch(1);
        row->addWidget(button);
        messages_->content()->addLayout(row);
    };
    if (!ft4_) {
        fill(*s.ft8RecordingResult, [&](const FT8ValidatedCandidate& c) {
            const QString prefix =
                c.message.status == FT8MessageUnpackStatus::telemetry ? "Telemetry hex: " : "";
            QLabel* text =
                PanelText::captionPrimary(rowText(c.sync.startSeconds, c.sync.baseFrequencyHz, prefix,
                                                  QString::fromStdString(c.message.text.value_or(""))));
            text->setWordWrap(false);
            PanelText::setSelectable(text);
            std::vector<QLabel*> notes;
            if (c.hashMatch.kind == FT8HashMatch::Kind::possible)
                notes.push_back(note("possible hash match: " + QString::fromStdString(c.hashMatch.call),
                                     PanelText::orange()));
            else if (c.hashMatch.kind == FT8HashMatch::Kind::collision)
                notes.push_back(note("hash collision", PanelText::orange()));
            if (const std::optional<std::string> recovery = c.recoveryLabel())
                notes.push_back(note(QString::fromStdString(*recovery)));
            const FT8SyncResult sync = c.sync;
            addLine(text, notes,
                    new AccessibleActionButton(
                        QString::asprintf("Inspect FT8 at %.2f s", sync.startSeconds),
                        inspectLabel("FT8", c.message.text, sync.startSeconds, sync.baseFrequencyHz),
                        !s.ft8SymbolInProgress && !s.ft8SearchInProgress,
                        [this, sync] { workbench_.inspectFT8Symbols(sync); }));
        });
    } else {
        fill(*s.ft4RecordingResult, [&](const FT4ValidatedCandidate& c) {
            const std::optional<FT8MessageUnpackResult>& message = c.message();
            const QString prefix =
                message && message->status == FT8MessageUnpackStatus::telemetry ? "Telemetry hex: " : "";
            const std::optional<std::string> body = message ? message->text : std::nullopt;
            QLabel* text =
                PanelText::captionPrimary(rowText(c.sync.startSeconds, c.sync.baseFrequencyHz, prefix,
                                                  QString::fromStdString(body.value_or(""))));
            text->setWordWrap(false);
            PanelText::setSelectable(text);
            std::vector<QLabel*> notes;
            if (c.wasRefined())
                notes.push_back(note("refined"));
            else if (c.inspection.acceptedAfterCorrection())
                notes.push_back(note("corrected"));
            const FT4SyncResult sync = c.sync;
            addLine(
                text, notes,
                new AccessibleActionButton(QString::asprintf("Inspect FT4 at %.2f s", sync.startSeconds),
                                           inspectLabel("FT4", body, sync.startSeconds, sync.baseFrequencyHz),
                                           !s.ft4SymbolInProgress && !s.ft4SearchInProgress,
                                           [this, sync] { workbench_.inspectFT4Symbols(sync); }));
        });
    }
}

} // namespace velmo
