/*
 * Keeps the monitor's short recording. start opens a bounded buffer at the input rate, append
 * feeds it frames, refresh tracks its length and ends it when full, and finish turns it into a
 * held clip. inspect and inspectFrequencyMap analyse the held clip on a worker and publish the
 * result on the main thread; discard drops the clip, buffer and results. One generation counter,
 * raised by discard and by each inspection and carried as a GenerationTicket into
 * runGuardedInBackground, ties each background result to the request that started it. Every state
 * change emits changed().
 */
#include "live/capture/receive_clip_recorder.h"

#include "live/cycles/wrapping_counter.h"
#include "support/guarded_background.h"

namespace velmo
{

// A held clip blocks a new start until it is discarded. A rate of 0 only posts a status explaining
// why no clip can be taken.
void ReceiveClipRecorder::start(std::uint32_t sampleRate)
{
    if (isRecording_ || capturedClip_)
        return;
    if (sampleRate == 0) {
        recordingStatus_ =
            QStringLiteral("This input's capture format is unavailable for a 16-bit mono WAV clip.");
        emit changed();
        return;
    }
    buffer_.start(sampleRate);
    capturedClip_.reset();
    recordedSeconds_ = 0;
    isRecording_ = true;
    recordingStatus_ =
        QStringLiteral("Recording locally for up to 15 seconds. Finish or stop audio input to end it.");
    emit changed();
}

// The length is read before the buffer is finished. An empty clip from finish means no frames
// arrived, and it yields the "No audio frames" status.
void ReceiveClipRecorder::finish()
{
    if (!isRecording_)
        return;
    recordedSeconds_ = buffer_.durationSeconds();
    capturedClip_ = buffer_.finish();
    isRecording_ = false;
    if (capturedClip_)
        recordingStatus_ = QString::asprintf("%.2f seconds captured in memory. Save or discard this clip.",
                                             recordedSeconds_);
    else
        recordingStatus_ = QStringLiteral("No audio frames were captured.");
    emit changed();
}

// Raising the generation outdates the ticket of any running inspection. Both in-progress flags are
// cleared, so inspecting a later clip is not blocked by a result that will never land.
void ReceiveClipRecorder::discard()
{
    analysisGeneration_ = wrappingAdd(analysisGeneration_);
    clipAnalysis_.reset();
    clipAnalysisInProgress_ = false;
    clipAnalysisStatus_.clear();
    clipFrequencyMap_.reset();
    clipMapInProgress_ = false;
    clipMapStatus_.clear();
    buffer_.discard();
    isRecording_ = false;
    capturedClip_.reset();
    recordedSeconds_ = 0;
    recordingStatus_ = QStringLiteral("No clip has been recorded.");
    emit changed();
}

// The two inspections refuse while either runs, so sharing one generation never orphans the
// other's result.
void ReceiveClipRecorder::inspect()
{
    if (!capturedClip_ || clipAnalysisInProgress_ || clipMapInProgress_)
        return;
    analysisGeneration_ = wrappingAdd(analysisGeneration_);
    const GenerationTicket current(analysisGeneration_);
    clipAnalysis_.reset();
    clipAnalysisInProgress_ = true;
    clipAnalysisStatus_ = QStringLiteral("Inspecting captured audio in memory…");
    emit changed();
    // The completion has no generation test of its own. Dropping a stale result rests on
    // runGuardedInBackground and the ticket taken here. The worker lambda owns its own
    // PCM16AudioClip built from the held one.
    runGuardedInBackground(
        this, current, [clip = *capturedClip_] { return clip.analyze(); },
        [this](std::optional<PCM16ClipAnalysis> result) {
            clipAnalysisInProgress_ = false;
            clipAnalysisStatus_ =
                result ? QStringLiteral("Measured locally from the captured clip; no file was created.")
                       : QStringLiteral("This clip could not be inspected. It remains available to "
                                        "save or discard.");
            clipAnalysis_ = std::move(result);
            emit changed();
        });
}

void ReceiveClipRecorder::inspectFrequencyMap()
{
    if (!capturedClip_ || clipAnalysisInProgress_ || clipMapInProgress_)
        return;
    analysisGeneration_ = wrappingAdd(analysisGeneration_);
    const GenerationTicket current(analysisGeneration_);
    clipFrequencyMap_.reset();
    clipMapInProgress_ = true;
    clipMapStatus_ = QStringLiteral("Mapping captured audio in memory…");
    emit changed();
    runGuardedInBackground(
        this, current, [clip = *capturedClip_] { return clip.frequencyMap(); },
        [this](std::optional<PCM16ClipFrequencyMap> result) {
            clipMapInProgress_ = false;
            clipMapStatus_ =
                result ? QStringLiteral("32 sampled audio sections; gaps between them were not analyzed.")
                       : QStringLiteral("This clip is too short for a frequency map. It remains available "
                                        "to save or discard.");
            clipFrequencyMap_ = std::move(result);
            emit changed();
        });
}

// Emits changed on every step while recording, so the shown length moves. Once the buffer is full,
// finish ends the recording and emits again.
void ReceiveClipRecorder::refresh()
{
    if (!isRecording_)
        return;
    recordedSeconds_ = buffer_.durationSeconds();
    emit changed();
    if (buffer_.isFull())
        finish();
}

// The size_t count is passed to the buffer as int64. The buffer decides whether the bytes are
// kept.
void ReceiveClipRecorder::append(const std::uint8_t* bytes, std::size_t byteCount)
{
    buffer_.append(bytes, static_cast<std::int64_t>(byteCount));
}

} // namespace velmo
