// Whole-file FT8 and FT4 scans: start, progress, stop and result deliveries.
#include "recording/background_outcome.h"
#include "recording/digital_recording_workbench.h"
#include "recording/scan_status.h"
#include "support/guarded_background.h"

namespace velmo
{

// Stops both modes' whole-file scans, FT8 first, through each scan's own cancel().
void DigitalRecordingWorkbench::cancelScans()
{
    state.ft8.scan.cancel();
    state.ft4.scan.cancel();
}

void DigitalRecordingWorkbench::startAutomaticScan()
{
    const DigitalPageState& s = state;
    // wavSummary is dereferenced without a check, so a file summary must be present when this is
    // called.
    const double duration = s.wavSummary->durationSeconds;
    // A file too short for one transmission would only report the engine's refusal.
    if (!(duration <= 30.0) || !s.holdsTransmission(selection_.mode()))
        return;
    // Only recordings of at most 30 seconds start on their own. A longer duration, or a NaN one,
    // fails `duration <= 30.0` and returns.
    scanWholeRecording(selection_.mode());
}

void DigitalRecordingWorkbench::scanWholeRecording(DigitalSlotMode mode)
{
    // withWorkspace hands the mode's workspace to the template. changed() is emitted even when the
    // template returned early.
    withWorkspace(mode, [this](auto& w) { scanWholeRecording(w); });
    emit changed();
}

template <typename Mode> void DigitalRecordingWorkbench::scanWholeRecording(ModeWorkspace<Mode>& w)
{
    WholeFileScan<Mode>& scan = w.scan;
    SegmentSearch<Mode>& search = w.search;
    // No file chosen, or this mode's segment search still running, leaves all state untouched.
    if (!state.wavURL || search.inProgress)
        return;
    // Raising the generation makes any delivery from an earlier request of this mode stale,
    // because `current` compares it.
    search.generation += 1;
    // A new token for each scan. Storing it in scan.cancellation makes deliveries that hold an
    // older token fail `current`.
    auto token = std::make_shared<typename Mode::Cancellation>();
    scan.cancellation = token;
    scan.dropResult();
    scan.progress = 0;
    scan.total = 0;
    scan.status = Mode::texts.scanning;
    scan.reportStatus = {};
    search.summary.reset();
    search.batch.reset();
    search.status.clear();
    w.symbols.reset();
    // Stays set until the result delivery clears it, so a second start returns early meanwhile.
    search.inProgress = true;

    // Copies are taken because the background work and the result lambda outlive this call, while
    // state.wavURL may change.
    const std::filesystem::path url = *state.wavURL;
    const QString file = QString::fromStdString(url.filename().string());
    // The delivery is current only while the file, the mode's request and the very token are unchanged.
    const auto current =
        allCurrent(GenerationTicket(state.wavAnalysisGeneration), GenerationTicket(search.generation),
                   [&scan, token] { return scan.cancellation == token; });
    const GuardedDelivery delivery(this, current);
    // Each report is applied only while `current` holds. With scanned 3 and planned 10, the status
    // reads "Checked 3 of 10" and the mode's section word, unless the token was cancelled.
    RecordingScanProgress progress = [this, delivery, &scan, token](int scanned, int planned) {
        delivery.post([this, &scan, token, scanned, planned] {
            scan.progress = scanned;
            scan.total = planned;
            scan.status = token->isCancelled() ? QString("Stopping after the current section…")
                                               : QString("Checked %1 of %2 %3 sections…")
                                                     .arg(scanned)
                                                     .arg(planned)
                                                     .arg(Mode::texts.sectionWord);
            emit changed();
        });
    };
    runGuardedInBackground(
        this, current,
        [url, token, progress] { return captureOutcome([&] { return Mode::scan(url, *token, progress); }); },
        [this, &scan, &search, file](BackgroundOutcome<typename Mode::ScanResult> outcome) {
            // Cleared before either branch, so both the error and the result leave the mode ready
            // for another scan.
            scan.cancellation.reset();
            search.inProgress = false;
            if (outcome.error) {
                scan.status = *outcome.error;
                emit changed();
                return;
            }
            const typename Mode::ScanResult& r = outcome.value;
            // checked counts the sections the result holds; totalSegments counts those planned.
            const int checked = static_cast<int>(r.segments.size());
            std::optional<QString> failure;
            if (r.failure)
                failure = QString::fromStdString(r.failure->description);
            scan.progress = checked;
            scan.total = r.totalSegments;
            scan.status = wholeFileScanStatus(Mode::texts, checked, r.completed, failure, file);
            // A scan whose first section failed has nothing to show or save, only its error.
            if (!(failure && checked == 0))
                scan.showResult(std::move(outcome.value));
            emit changed();
        });
}

void DigitalRecordingWorkbench::stopScan(DigitalSlotMode mode)
{
    withWorkspace(mode, [](auto& w) {
        // The token is cancelled, not dropped. scan.cancellation still equals it, so `current`
        // still holds and the result of the sections already done is delivered.
        if (w.scan.cancellation)
            w.scan.cancellation->cancel();
        w.scan.status = "Stopping after the current section…";
    });
    emit changed();
}

} // namespace velmo
