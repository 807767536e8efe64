// Whole-file FT8 and FT4 scans: start, progress, stop and result deliveries.
#include "ft8/scan/ft4_recording_scan.h"
#include "ft8/scan/ft8_recording_scan.h"
#include "recording/background_outcome.h"
#include "recording/digital_recording_workbench.h"
#include "recording/scan_status.h"
#include "support/background.h"

#include <cmath>

namespace velmo
{

namespace
{
// What differs between the two modes' scan sections.
template <typename Result, typename Token> struct ScanSection {
    std::optional<Result>& result;
    QString& status;
    int& progress;
    int& total;
    std::shared_ptr<Token>& token;
    QString& reportStatus;
    bool& searchInProgress;
    std::int64_t& searchGeneration;
    const char* startText;
    const char* sectionWord; // "local WAV" or "FT4"
    bool ft4;
};

} // namespace

void DigitalRecordingWorkbench::cancelScans()
{
    if (state.ft8ScanCancellation)
        state.ft8ScanCancellation->cancel();
    state.ft8ScanCancellation.reset();
    if (state.ft4ScanCancellation)
        state.ft4ScanCancellation->cancel();
    state.ft4ScanCancellation.reset();
}

void DigitalRecordingWorkbench::startAutomaticScan()
{
    const DigitalPageState& s = state;
    const double duration = s.wavSummary->durationSeconds;
    // A file too short for one transmission would only report the engine's refusal.
    if (!(duration <= 30.0) || duration < transmissionSeconds(s.waterfallMode))
        return;
    if (s.waterfallMode == DigitalSlotMode::ft8)
        scanWholeFT8Recording();
    else
        scanWholeFT4Recording();
}

template <typename Scan, typename Result, typename Token, typename Prepare>
static void startScan(DigitalRecordingWorkbench* workbench, DigitalPageState& s, ScanSection<Result, Token> m,
                      Prepare prepare)
{
    if (!s.wavURL || m.searchInProgress)
        return;
    const std::int64_t analysis = s.wavAnalysisGeneration;
    m.searchGeneration += 1;
    const std::int64_t search = m.searchGeneration;
    auto token = std::make_shared<Token>();
    m.token = token;
    m.result.reset();
    m.progress = 0;
    m.total = 0;
    m.status = m.startText;
    m.reportStatus.clear();
    prepare();
    m.searchInProgress = true;

    const std::filesystem::path url = *s.wavURL;
    const QString fileName = QString::fromStdString(url.filename().string());
    // The delivery is current only while the file, the mode's request and the very token are unchanged.
    auto current = [&s, m, analysis, search, token] {
        return s.wavAnalysisGeneration == analysis && m.searchGeneration == search && m.token == token;
    };
    const GuiDelivery delivery(workbench);
    RecordingScanProgress progress = [delivery, workbench, current, m, token](int scanned, int planned) {
        delivery.post([workbench, current, m, token, scanned, planned] {
            if (!current())
                return;
            m.progress = scanned;
            m.total = planned;
            m.status =
                token->isCancelled()
                    ? QString("Stopping after the current section…")
                    : QString("Checked %1 of %2 %3 sections…").arg(scanned).arg(planned).arg(m.sectionWord);
            emit workbench->changed();
        });
    };
    runInBackground(
        workbench,
        [url, token, progress] {
            return captureOutcome([&] { return Scan::scan(url, *token, std::nullopt, progress); });
        },
        [workbench, current, m, fileName](BackgroundOutcome<Result> outcome) {
            if (!current())
                return;
            m.token.reset();
            m.searchInProgress = false;
            if (outcome.error) {
                m.status = *outcome.error;
            } else {
                m.progress = static_cast<int>(outcome.value.segments.size());
                m.total = outcome.value.totalSegments;
                const Result& r = outcome.value;
                std::optional<QString> failure;
                if (r.failure)
                    failure = QString::fromStdString(r.failure->description);
                m.status = wholeFileScanStatus(m.ft4, static_cast<int>(r.segments.size()), r.completed,
                                               failure, fileName);
                m.result = std::move(outcome.value);
            }
            emit workbench->changed();
        });
}

void DigitalRecordingWorkbench::scanWholeFT8Recording()
{
    DigitalPageState& s = state;
    ScanSection<FT8RecordingScanResult, FT8ScanCancellation> section{
        s.ft8RecordingResult,
        s.ft8RecordingStatus,
        s.ft8RecordingProgress,
        s.ft8RecordingTotal,
        s.ft8ScanCancellation,
        s.ft8ReportStatus,
        s.ft8SearchInProgress,
        s.ft8SearchGeneration,
        "Scanning consecutive sections of the selected local WAV…",
        "local WAV",
        false,
    };
    startScan<FT8RecordingScan>(this, s, section, [this] {
        state.ft8SearchSummary.reset();
        state.ft8BatchSummary.reset();
        state.ft8SearchStatus.clear();
        clearFT8SymbolDecisions();
    });
    emit changed();
}

void DigitalRecordingWorkbench::scanWholeFT4Recording()
{
    DigitalPageState& s = state;
    ScanSection<FT4RecordingScanResult, FT4ScanCancellation> section{
        s.ft4RecordingResult,
        s.ft4RecordingStatus,
        s.ft4RecordingProgress,
        s.ft4RecordingTotal,
        s.ft4ScanCancellation,
        s.ft4ReportStatus,
        s.ft4SearchInProgress,
        s.ft4SearchGeneration,
        "Scanning consecutive FT4 sections of the selected local WAV…",
        "FT4",
        true,
    };
    startScan<FT4RecordingScan>(this, s, section, [this] {
        state.ft4SearchSummary.reset();
        state.ft4BatchSummary.reset();
        state.ft4SearchStatus.clear();
        clearFT4SymbolDecisions();
    });
    emit changed();
}

void DigitalRecordingWorkbench::stopFT8Scan()
{
    if (state.ft8ScanCancellation)
        state.ft8ScanCancellation->cancel();
    state.ft8RecordingStatus = "Stopping after the current section…";
    emit changed();
}

void DigitalRecordingWorkbench::stopFT4Scan()
{
    if (state.ft4ScanCancellation)
        state.ft4ScanCancellation->cancel();
    state.ft4RecordingStatus = "Stopping after the current section…";
    emit changed();
}

} // namespace velmo
