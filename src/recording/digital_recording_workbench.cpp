/*
 * Runs the recording side of the page. Choosing a WAV file starts a background analysis; its
 * result fills the shared page state and then starts the waterfall render and the automatic scan.
 * Spectrum and frequency-map requests run on demand against the shown file. Each background
 * request carries tickets taken from the generation counters in `state`, and forgetting a file or
 * starting a new render bumps them so that deliveries of older requests are dropped. The mode and
 * cycle live in the shared selection. Every change to the view state ends with changed() so the
 * page can redraw.
 */
#include "recording/digital_recording_workbench.h"

#include "digital/digital_cycle_message.h"
#include "ft8/audio/wav_signal_analyzer.h"
#include "recording/background_outcome.h"
#include "support/file_panels.h"
#include "support/guarded_background.h"

#include <cmath>
#include <filesystem>

namespace velmo
{

namespace
{
std::filesystem::path filePath(const QString& path)
{
    return std::filesystem::path(path.toStdString());
}

// Drops the shown file and everything drawn from it; deliveries of its analysis and waterfall are dropped.
void forgetWAVFile(DigitalPageState& s, const char* waterfallStatus)
{
    // The counters are bumped first, so tickets a caller takes afterwards match only requests made
    // from now on.
    s.wavAnalysisGeneration += 1;
    s.waterfallGeneration += 1;
    s.waterfall.reset();
    s.waterfallInProgress = false;
    s.waterfallStatus = waterfallStatus;
    s.wavSummary.reset();
    s.wavURL.reset();
    s.wavSpectrum.reset();
    s.wavFrequencyMap.reset();
    s.spectrumInProgress = false;
    s.frequencyMapInProgress = false;
    s.spectrumStatus.clear();
    s.frequencyMapStatus.clear();
    s.wavFileName.clear();
}
} // namespace

DigitalRecordingWorkbench::DigitalRecordingWorkbench(const ShellState& shell, DigitalSelection& selection,
                                                     QObject* parent)
    : QObject(parent), shell_(shell), selection_(selection)
{
}

DigitalRecordingWorkbench::~DigitalRecordingWorkbench()
{
    cancelScans();
}

QString DigitalRecordingWorkbench::fileName() const
{
    return state.wavURL ? QString::fromStdString(state.wavURL->filename().string()) : QString();
}

void DigitalRecordingWorkbench::chooseWAVFile(const QObject* control)
{
    FilePanelRequest request;
    request.title = "Choose WAV file";
    request.nameFilters = {"WAV audio (*.wav *.wave)"};
    request.control = control;
    // An absent or empty path leaves the current file and both mode workspaces untouched.
    FilePanels::current().open(request, this, [this](std::optional<QString> path) {
        if (path && !path->isEmpty())
            wavFileChosen(*path);
    });
}

void DigitalRecordingWorkbench::wavFileChosen(const QString& path)
{
    DigitalPageState& s = state;
    // Forgetting comes before the ticket is taken, so the ticket holds the bumped generation and
    // analyses of a previous file can no longer deliver.
    forgetWAVFile(s, "Waiting for local WAV analysis…");
    const GenerationTicket current(s.wavAnalysisGeneration);
    // The cycle goes back to 0 and both mode workspaces are reset, because their cycles and scans
    // described the previous file.
    selection_.setCycle(0);
    s.ft8.reset();
    s.ft4.reset();
    s.wavAnalysisInProgress = true;
    s.wavStatus = "Inspecting local audio…";

    const std::filesystem::path url = filePath(path);
    runGuardedInBackground(
        this, current, [url] { return captureOutcome([&] { return WAVSignalAnalyzer::analyze(url); }); },
        [this, url](BackgroundOutcome<WAVSignalSummary> outcome) {
            DigitalPageState& s = state;
            s.wavAnalysisInProgress = false;
            // On failure the summary and URL stay empty from forgetWAVFile, so section, map and
            // render requests return early until another file is chosen.
            if (outcome.error) {
                s.wavStatus = *outcome.error;
                emit changed();
                return;
            }
            s.wavSummary = outcome.value;
            // Summary and URL must be set before renderWaterfall, which returns without rendering
            // while either is missing.
            s.wavURL = url;
            renderWaterfall();
            s.wavSpectrum = s.wavSummary->spectrum;
            s.selectedSpectrumStart = s.wavSpectrum ? s.wavSpectrum->startSeconds : 0.0;
            s.spectrumStatus = s.wavSpectrum ? "Showing a loud section of this file." : "";
            s.wavFileName = QString::fromStdString(url.filename().string());
            s.wavStatus = "Local audio inspection complete.";
            startAutomaticScan();
            emit changed();
        });
    // Emitted at once so the page shows the in-progress status while the analysis runs.
    emit changed();
}

void DigitalRecordingWorkbench::clearResult()
{
    DigitalPageState& s = state;
    forgetWAVFile(s, "Choose a local WAV file to see its waterfall.");
    s.wavStatus = "Choose a local WAV file to inspect its audio level.";
    // The workbench is hidden now, so a search or scan still running would have no Stop button and
    // would keep its mode busy: end it here as a new file choice does.
    cancelScans();
    // Bumping each search generation drops deliveries of searches still under way, and clearing
    // inProgress leaves neither mode marked busy.
    s.ft8.search.inProgress = false;
    s.ft8.search.generation += 1;
    s.ft4.search.inProgress = false;
    s.ft4.search.generation += 1;
    emit changed();
}

void DigitalRecordingWorkbench::leavePage()
{
    leavePage(state.ft8);
    leavePage(state.ft4);
    // A single changed() after both modes have been stopped.
    emit changed();
}

template <typename Mode> void DigitalRecordingWorkbench::leavePage(ModeWorkspace<Mode>& w)
{
    // running() is read before cancel(), so the stopped-by-leave sentence replaces the status only
    // for a scan that was actually running.
    if (w.scan.running())
        w.scan.status = Mode::texts.scanStoppedByLeave;
    w.scan.cancel();
    // A dropped search or check must not leave its "Searching…" or "Checking…" sentence behind.
    if (w.search.inProgress)
        w.search.status = Mode::texts.searchStoppedByLeave;
    // Bumped whether or not a search is in progress, so any late delivery is dropped either way.
    w.search.generation += 1;
    w.search.inProgress = false;
    // Only modes whose manualWorkEndsWithPage is true lose their check and symbols on leaving; for
    // the other mode these survive a page change.
    if constexpr (Mode::manualWorkEndsWithPage) {
        if (w.check.inProgress)
            w.check.status = Mode::texts.checkStoppedByLeave;
        w.check.generation += 1;
        w.check.inProgress = false;
        w.symbols.reset();
    }
}

void DigitalRecordingWorkbench::setSelectedSpectrumStart(double seconds)
{
    // Emits nothing and starts no request; the next inspectWAVSection call reads this value.
    state.selectedSpectrumStart = seconds;
}

void DigitalRecordingWorkbench::inspectWAVSection()
{
    DigitalPageState& s = state;
    if (!s.wavURL || !s.wavSummary)
        return;
    // Only the analysis generation guards this request, so choosing or clearing a file drops its
    // delivery.
    const GenerationTicket current(s.wavAnalysisGeneration);
    // The start and URL are copied now, so moving the selected start later does not change this
    // request.
    const double start = s.selectedSpectrumStart;
    const std::filesystem::path url = *s.wavURL;
    s.spectrumInProgress = true;
    s.spectrumStatus = "Inspecting selected audio section…";
    runGuardedInBackground(
        this, current,
        [url, start] { return captureOutcome([&] { return WAVSignalAnalyzer::spectrum(url, start); }); },
        [this](BackgroundOutcome<std::optional<WAVSpectrumSnapshot>> outcome) {
            DigitalPageState& s = state;
            s.spectrumInProgress = false;
            if (outcome.error) {
                // An error removes the previous spectrum, so no earlier section stays on screen
                // next to the error text.
                s.wavSpectrum.reset();
                s.spectrumStatus = *outcome.error;
            } else {
                s.wavSpectrum = outcome.value;
                s.spectrumStatus = outcome.value ? "Showing the selected section."
                                                 : "No measurable frequency bin in this section.";
            }
            emit changed();
        });
    emit changed();
}

void DigitalRecordingWorkbench::buildWAVFrequencyMap()
{
    DigitalPageState& s = state;
    if (!s.wavURL || !s.wavSummary)
        return;
    const GenerationTicket current(s.wavAnalysisGeneration);
    const std::filesystem::path url = *s.wavURL;
    s.frequencyMapInProgress = true;
    s.frequencyMapStatus = "Sampling frequency sections…";
    runGuardedInBackground(
        this, current, [url] { return captureOutcome([&] { return WAVSignalAnalyzer::frequencyMap(url); }); },
        [this](BackgroundOutcome<std::optional<WAVFrequencyMap>> outcome) {
            DigitalPageState& s = state;
            s.frequencyMapInProgress = false;
            if (outcome.error) {
                s.wavFrequencyMap.reset();
                s.frequencyMapStatus = *outcome.error;
            } else {
                s.wavFrequencyMap = outcome.value;
                s.frequencyMapStatus =
                    outcome.value
                        ? "Frequency map ready. Dark sections are quiet or below the measurement threshold."
                        : "This file is too short for a frequency map.";
            }
            emit changed();
        });
    emit changed();
}

void DigitalRecordingWorkbench::renderWaterfall()
{
    DigitalPageState& s = state;
    // Bumped and cleared before any early return, so even a call that renders nothing drops the
    // delivery of an earlier render and removes its picture; renderWaterfall emits nothing itself,
    // and each caller emits changed() after it.
    s.waterfallGeneration += 1;
    const GenerationTicket request(s.waterfallGeneration);
    s.waterfall.reset();
    if (!s.wavURL || !s.wavSummary)
        return;
    const GenerationTicket analysis(s.wavAnalysisGeneration);
    const double period = periodSeconds(selection_.mode());
    // The cycle starts at period × cycle index, so cycle 2 starts two periods into the file.
    const double start = period * selection_.cycle();
    const double transmission = transmissionSeconds(selection_.mode());
    const double duration = s.wavSummary->durationSeconds;
    // The 0.00001 s tolerance lets a file whose end falls a rounding hair short of the cycle's
    // transmission still render, unlike cycleCount, which has none; the negated test also stops on
    // NaN.
    if (!(duration + 0.00001 >= start + transmission)) {
        s.waterfallInProgress = false;
        s.waterfallStatus = "No decodable cycle at this file position.";
        return;
    }
    s.waterfallInProgress = true;
    s.waterfallStatus = "Rendering audio waterfall…";
    // At most one period is rendered, and the last cycle's section is cut at the end of the file.
    const double length = std::min(duration - start, period);
    const std::filesystem::path url = *s.wavURL;
    runGuardedInBackground(
        this, allCurrent(request, analysis),
        [url, start, length] {
            return captureOutcome([&] { return WAVSignalAnalyzer::waterfall(url, start, length); });
        },
        [this](BackgroundOutcome<std::optional<WAVWaterfall>> outcome) {
            DigitalPageState& s = state;
            s.waterfallInProgress = false;
            if (outcome.error) {
                s.waterfallStatus = *outcome.error;
            } else {
                s.waterfall = outcome.value;
                s.waterfallStatus = outcome.value ? "" : "Audio section is too short for a waterfall.";
            }
            emit changed();
        });
}

void DigitalRecordingWorkbench::selectWaterfallMode(DigitalSlotMode mode)
{
    // When setMode returns false, nothing is redrawn, rescanned or emitted.
    if (!selection_.setMode(mode))
        return;
    // The cycle returns to 0 because cycle indices are counted in the new mode's periods.
    selection_.setCycle(0);
    renderWaterfall();
    // The new mode scans again even when it was scanned before; a running scan of it refuses.
    if (state.wavSummary)
        startAutomaticScan();
    emit changed();
}

void DigitalRecordingWorkbench::selectWaterfallCycle(int cycle)
{
    if (!selection_.setCycle(cycle))
        return;
    renderWaterfall();
    emit changed();
}

void DigitalRecordingWorkbench::setReceiveAudioHz(double hz)
{
    // changed() is emitted only when the setter returns true.
    if (selection_.setReceiveAudioHz(hz))
        emit changed();
}

std::vector<WaterfallDecodeMarker> DigitalRecordingWorkbench::waterfallMarkers() const
{
    // The rendered section keeps the file's time base, as the scanned messages do.
    const LiveDigitalDecodedCycle* cycle =
        DigitalCycleMessages::cycleAt(state.scannedCycles(selection_.mode()), selection_.cycle());
    // An empty marker list when the mode's scan holds no cycle at the selected index.
    return cycle ? DigitalCycleMessages::cycleMarkers(*cycle, 0) : std::vector<WaterfallDecodeMarker>{};
}

} // namespace velmo
