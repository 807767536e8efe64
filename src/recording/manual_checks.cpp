// The check of one typed position and the segment search with its batch decoding, for either mode.
#include "recording/background_outcome.h"
#include "recording/digital_recording_workbench.h"
#include "recording/typed_number.h"
#include "support/guarded_background.h"

namespace velmo
{

namespace
{
// Shown on every refused check: no file chosen, a check already running, or a start or base text
// that does not parse.
const QString numericPosition = "Enter numeric start seconds and base tone hertz.";
// Shown on every refused search: no file, a search already running, or a segment text that does
// not parse.
const QString numericSegment = "Enter numeric segment start seconds.";
} // namespace

// What one segment search hands back. Named outside the anonymous namespace: the background runner's
// closures, which hold it, belong to a header.
template <typename Mode> struct SegmentSearchAndBatch {
    // The search's candidates; batch is what decode() made of those same candidates in the same
    // background run.
    typename Mode::SearchSummary search;
    typename Mode::BatchSummary batch;
};

// Picks the mode's workspace and runs the typed template, which reads all mode rules through Mode.
void DigitalRecordingWorkbench::checkSyncCandidate(DigitalSlotMode mode)
{
    withWorkspace(mode, [this](auto& w) { checkSyncCandidate(w); });
}

template <typename Mode> void DigitalRecordingWorkbench::checkSyncCandidate(ModeWorkspace<Mode>& w)
{
    SyncCheck<Mode>& c = w.check;
    // Only true for FT4, whose manualWorkEndsWithPage is set; FT8 checks still run after the page
    // is left.
    if (pageGone<Mode>()) {
        // Told stopped at once, as a check the leave stopped is: "Checking…" would stay with nothing
        // checking.
        c.status = Mode::texts.checkStoppedByLeave;
        emit changed();
        return;
    }
    const std::optional<double> start = parseTypedNumber(c.startText);
    const std::optional<double> base = parseTypedNumber(c.baseText);
    // A refusal also drops any shown result, so an old result never sits next to the refusal text.
    if (!state.wavURL || c.inProgress || !start || !base) {
        c.result.reset();
        c.status = numericPosition;
        emit changed();
        return;
    }
    // The ticket built next holds this new value, so a later bump of the counter (such as
    // SyncCheck::reset on a new file) turns this delivery away.
    c.generation += 1;
    const auto current = manualWorkCurrent<Mode>(c.generation);
    c.result.reset();
    c.inProgress = true;
    c.status = Mode::texts.checking;
    // The path is copied into the background closure, which must not read window state while it
    // runs.
    const std::filesystem::path url = *state.wavURL;
    // The first closure does the file work, and captureOutcome turns a thrown failure into the
    // outcome's error. The second closure applies that outcome only while `current` holds.
    runGuardedInBackground(
        this, current,
        [url, start, base] { return captureOutcome([&] { return Mode::check(url, *start, *base); }); },
        [this, &c, start, base](BackgroundOutcome<typename Mode::SyncResult> outcome) {
            c.inProgress = false;
            if (outcome.error) {
                c.status = *outcome.error;
            } else {
                c.result = outcome.value;
                // Start 12.5 and base 1000 in night.wav give "Checked 12.50 s at 1000.00 Hz in
                // night.wav."
                c.status = QString::asprintf("Checked %.2f s at %.2f Hz in %s.", *start, *base,
                                             fileName().toUtf8().constData());
            }
            emit changed();
        });
    // Emitted at once, so "Checking…" shows before the delivery.
    emit changed();
}

void DigitalRecordingWorkbench::searchSyncCandidates(DigitalSlotMode mode)
{
    withWorkspace(mode, [this](auto& w) { searchSyncCandidates(w); });
}

template <typename Mode> void DigitalRecordingWorkbench::searchSyncCandidates(ModeWorkspace<Mode>& w)
{
    SegmentSearch<Mode>& search = w.search;
    if (pageGone<Mode>()) {
        search.status = Mode::texts.searchStoppedByLeave;
        emit changed();
        return;
    }
    const std::optional<double> segment = parseTypedNumber(search.segmentText);
    if (!state.wavURL || search.inProgress || !segment) {
        search.summary.reset();
        search.batch.reset();
        search.status = numericSegment;
        emit changed();
        return;
    }
    search.generation += 1;
    const auto current = manualWorkCurrent<Mode>(search.generation);
    // True for FT8 only; an FT4 search leaves the shown inspection in place.
    if (Mode::searchClearsInspection)
        w.symbols.reset();
    // A new search drops the scan's shown result and statuses; dropResult also bumps resultSerial
    // so views rebuild their rows.
    w.scan.dropResult();
    w.scan.status.clear();
    w.scan.reportStatus = {};
    search.summary.reset();
    search.batch.reset();
    search.inProgress = true;
    search.status = Mode::texts.searching;
    const std::filesystem::path url = *state.wavURL;
    using Outcome = SegmentSearchAndBatch<Mode>;
    runGuardedInBackground(
        this, current,
        [url, segment] {
            return captureOutcome([&] {
                // The decode runs on the search's candidates in the same task. A throw in either
                // step yields only an error, so no half result is shown.
                typename Mode::SearchSummary summary = Mode::search(url, *segment);
                typename Mode::BatchSummary batch = Mode::decode(url, summary);
                return Outcome{std::move(summary), std::move(batch)};
            });
        },
        [this, &search](BackgroundOutcome<Outcome> outcome) {
            search.inProgress = false;
            if (outcome.error) {
                search.status = *outcome.error;
            } else {
                // The status is built before the summary is moved out, because searchedStatus
                // reads it.
                search.status = Mode::searchedStatus(outcome.value.search, fileName());
                search.summary = std::move(outcome.value.search);
                search.batch = std::move(outcome.value.batch);
            }
            emit changed();
        });
    emit changed();
}

template <typename Mode>
void DigitalRecordingWorkbench::setCandidateText(ModeWorkspace<Mode>& w, QString& field, const QString& text)
{
    // An unchanged text emits nothing and keeps the shown check, so repeated identical edits are
    // free.
    if (text == field)
        return;
    field = text;
    // check.generation and inProgress are left as they are, so a check already running still
    // delivers into this workspace.
    w.check.result.reset();
    w.check.status = Mode::texts.candidateChanged;
    w.symbols.reset();
    emit changed();
}

void DigitalRecordingWorkbench::setCandidateStartText(DigitalSlotMode mode, const QString& text)
{
    withWorkspace(mode, [&](auto& w) { setCandidateText(w, w.check.startText, text); });
}

void DigitalRecordingWorkbench::setBaseFrequencyText(DigitalSlotMode mode, const QString& text)
{
    withWorkspace(mode, [&](auto& w) { setCandidateText(w, w.check.baseText, text); });
}

void DigitalRecordingWorkbench::setSearchSegmentText(DigitalSlotMode mode, const QString& text)
{
    withWorkspace(mode, [&](auto& w) { setSearchSegmentText(w, text); });
}

template <typename Mode>
void DigitalRecordingWorkbench::setSearchSegmentText(ModeWorkspace<Mode>& w, const QString& text)
{
    SegmentSearch<Mode>& search = w.search;
    if (text == search.segmentText)
        return;
    search.segmentText = text;
    // Bumping the counter turns away a running search's delivery. Clearing inProgress then lets a
    // new search start at once.
    search.generation += 1;
    search.summary.reset();
    search.batch.reset();
    search.status = Mode::texts.segmentChanged;
    search.inProgress = false;
    w.symbols.reset();
    emit changed();
}

void DigitalRecordingWorkbench::useCandidateInManualCheck(DigitalSlotMode mode, double startSeconds,
                                                          double baseFrequencyHz)
{
    // Each setter emits changed() only if its text differs, so this emits zero to two times. For
    // example, 0.5 s and 1234.56 Hz become "0.50" and "1234.6".
    setCandidateStartText(mode, QString::asprintf("%.2f", startSeconds));
    setBaseFrequencyText(mode, QString::asprintf("%.1f", baseFrequencyHz));
}

} // namespace velmo
