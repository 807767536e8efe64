// The clip half of the receive audio monitor: a recording of at most 15 s kept in memory, its level and
// spectrum analysis and its frequency map, both measured in the background.
#include "live/capture/receive_audio_monitor.h"
#include "live/wrapping_counter.h"
#include "support/background.h"

namespace velmo
{

// Refuses while input is stopped, a recording runs or a clip is held, so a held clip must be
// discarded before another recording can start. A zero rate only posts a status explaining why no
// clip can be taken, and starts nothing.
void ReceiveAudioMonitor::startClip()
{
    if (!isRunning_ || isRecording_ || capturedClip_)
        return;
    if (inputSampleRate_ == 0) {
        recordingStatus_ =
            QStringLiteral("This input's capture format is unavailable for a 16-bit mono WAV clip.");
        emit changed();
        return;
    }
    clipBuffer_.start(inputSampleRate_);
    capturedClip_.reset();
    recordedSeconds_ = 0;
    isRecording_ = true;
    recordingStatus_ =
        QStringLiteral("Recording locally for up to 15 seconds. Finish or stop audio input to end it.");
    emit changed();
}

void ReceiveAudioMonitor::finishClip()
{
    if (!isRecording_)
        return;
    recordedSeconds_ = clipBuffer_.durationSeconds();
    capturedClip_ = clipBuffer_.finish();
    isRecording_ = false;
    if (capturedClip_)
        recordingStatus_ = QString::asprintf("%.2f seconds captured in memory. Save or discard this clip.",
                                             recordedSeconds_);
    else
        recordingStatus_ = QStringLiteral("No audio frames were captured.");
    emit changed();
}

// Works in any state. Advancing clipAnalysisGeneration_ makes both pending completions fail their
// generation test. Clearing the two in-progress flags lets a new inspection start at once, instead
// of waiting for a result that will be dropped.
void ReceiveAudioMonitor::discardClip()
{
    clipAnalysisGeneration_ = wrappingAdd(clipAnalysisGeneration_);
    clipAnalysis_.reset();
    clipAnalysisInProgress_ = false;
    clipAnalysisStatus_.clear();
    clipFrequencyMap_.reset();
    clipMapInProgress_ = false;
    clipMapStatus_.clear();
    clipBuffer_.discard();
    isRecording_ = false;
    capturedClip_.reset();
    recordedSeconds_ = 0;
    recordingStatus_ = QStringLiteral("No clip has been recorded.");
    emit changed();
}

// Both inspections share one generation, and each refuses while either runs, so raising it here
// cannot strand the other's result. Only a discard or a newer inspection makes a result stale.
void ReceiveAudioMonitor::inspectClip()
{
    if (!capturedClip_ || clipAnalysisInProgress_ || clipMapInProgress_)
        return;
    clipAnalysisGeneration_ = wrappingAdd(clipAnalysisGeneration_);
    const std::int64_t generation = clipAnalysisGeneration_;
    clipAnalysis_.reset();
    clipAnalysisInProgress_ = true;
    clipAnalysisStatus_ = QStringLiteral("Inspecting captured audio in memory…");
    emit changed();
    // The worker lambda owns a PCM16AudioClip built from the held clip. A discard that resets
    // capturedClip_ meanwhile leaves the worker's object alive.
    runInBackground(
        this, [clip = *capturedClip_] { return clip.analyze(); },
        [this, generation](std::optional<PCM16ClipAnalysis> result) {
            // A discard or a newer inspection raised the generation after this one began. The
            // result is then dropped, and the state the discard set stays.
            if (clipAnalysisGeneration_ != generation)
                return;
            clipAnalysisInProgress_ = false;
            clipAnalysisStatus_ =
                result ? QStringLiteral("Measured locally from the captured clip; no file was created.")
                       : QStringLiteral("This clip could not be inspected. It remains available to "
                                        "save or discard.");
            clipAnalysis_ = std::move(result);
            emit changed();
        });
}

// Follows the same pattern as inspectClip, for the frequency map. An empty result is reported as a
// clip too short to map, and the clip stays held.
void ReceiveAudioMonitor::inspectClipFrequencyMap()
{
    if (!capturedClip_ || clipAnalysisInProgress_ || clipMapInProgress_)
        return;
    clipAnalysisGeneration_ = wrappingAdd(clipAnalysisGeneration_);
    const std::int64_t generation = clipAnalysisGeneration_;
    clipFrequencyMap_.reset();
    clipMapInProgress_ = true;
    clipMapStatus_ = QStringLiteral("Mapping captured audio in memory…");
    emit changed();
    runInBackground(
        this, [clip = *capturedClip_] { return clip.frequencyMap(); },
        [this, generation](std::optional<PCM16ClipFrequencyMap> result) {
            if (clipAnalysisGeneration_ != generation)
                return;
            clipMapInProgress_ = false;
            clipMapStatus_ =
                result ? QStringLiteral("32 sampled audio sections; gaps between them were not analyzed.")
                       : QStringLiteral("This clip is too short for a frequency map. It remains available "
                                        "to save or discard.");
            clipFrequencyMap_ = std::move(result);
            emit changed();
        });
}

} // namespace velmo
