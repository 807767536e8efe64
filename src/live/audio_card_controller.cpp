/*
 * Turns the live-receive state into the audio card's text and carries out the card's actions on
 * the shared LiveReceiveController and its monitor. The AudioCardText functions only format:
 * picker entries, notes whose orange flag marks a problem, and the level, clip and frequency-map
 * lines. The controller's handlers change the shared state and start or stop the monitor and its
 * clip recorder. Most of them then emit changed so the card redraws; tick and pageAppeared do not.
 * Input choices are stored through a settings queue, and clip saves go through a PressAction that
 * shows a file panel and then writes.
 */
#include "live/audio_card_controller.h"

#include "live/capture/clip_wav_file.h"
#include "live/cycles/wrapping_counter.h"
#include "support/file_panels.h"
#include "support/isolated_text.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>
#include <cmath>

namespace velmo
{

namespace AudioCardText
{

std::vector<AudioInputChoice> inputChoices(const LiveReceiveState& state)
{
    std::vector<AudioInputChoice> choices{{QStringLiteral("No input selected"), QString()}};
    bool listed = false;
    for (const AudioInputDevice& input : state.audioInputs) {
        choices.push_back({input.name, input.uid});
        listed = listed || input.uid == state.receiveAudioInputUID;
    }
    // A saved uid that no listed input carries still gets an entry with that uid, so the picker
    // can show the choice instead of falling back to no input.
    if (!state.receiveAudioInputUID.isEmpty() && !listed)
        choices.push_back(
            {QStringLiteral("Previously selected input is unavailable"), state.receiveAudioInputUID});
    return choices;
}

AudioCardNote selectionNote(const LiveReceiveState& state)
{
    if (state.receiveAudioInputUID.isEmpty())
        return {QStringLiteral(
                    "Choose an audio input, then press Start to monitor its level. Selection alone does "
                    "not open it."),
                false};
    for (const AudioInputDevice& input : state.audioInputs)
        if (input.uid == state.receiveAudioInputUID)
            return {QStringLiteral("Selected: ") + isolatedText(input.name) +
                        QStringLiteral(". This name does not prove a radio connection."),
                    false};
    // Only this case is orange: a uid is chosen but no listed input has it.
    return {QStringLiteral("The selected input is disconnected or unavailable. Choose another input before a "
                           "future receive session."),
            true};
}

QString averageLevel(float levelDBFS)
{
    // Truncation drops the fraction toward zero, so -12.7 shows as -12; any non-finite level shows
    // as -60.
    const double whole = std::isfinite(levelDBFS) ? std::trunc(static_cast<double>(levelDBFS)) : -60.0;
    return QStringLiteral("Average level: ") + QString::number(static_cast<qint64>(whole)) +
           QStringLiteral(" dBFS");
}

QString savedClip(double durationSeconds, const QString& fileName)
{
    return QString::asprintf("Saved %.2f seconds to ", durationSeconds) + fileName +
           QStringLiteral(". Nothing was uploaded.");
}

QString recordedSeconds(double seconds)
{
    return QString::asprintf("%.1f / 15.0 s", seconds);
}

QString analysisLine(const PCM16ClipAnalysis& a)
{
    return QString::asprintf("%.2f s  ·  average %.1f dBFS  ·  peak %.1f dBFS", a.durationSeconds,
                             a.averageDBFS, a.peakDBFS);
}

AudioCardNote fullScaleLine(const PCM16ClipAnalysis& a)
{
    // Orange above 1%: a fraction of 0.015 prints as 1.50% and is flagged, while exactly 0.01 is
    // not.
    return {QString::asprintf("%.2f%% of samples are near full scale (at least 98%%).",
                              100 * a.nearFullScaleFraction),
            a.nearFullScaleFraction > 0.01};
}

QString strongestLine(const WAVSpectrumSnapshot& s)
{
    return QString::asprintf("Strongest audio bin: %.0f Hz  ·  %.1f dBFS, near %.2f s",
                             s.strongestFrequencyHz, s.strongestLevelDBFS, s.startSeconds);
}

QString mapEndLine(const PCM16ClipFrequencyMap& map)
{
    // The map ends where its last window ends: the last window's start plus one window's length.
    return QString::asprintf("%.1f s", map.lastStartSeconds + map.windowDurationSeconds);
}

QString mapSectionsLine(const PCM16ClipFrequencyMap& map)
{
    auto section = [](const std::optional<WAVSpectrumSnapshot>* s) {
        // An absent snapshot, and an empty map with no first or last snapshot, both read as quiet.
        return s && *s ? QString::asprintf("%.0f Hz", (*s)->strongestFrequencyHz) : QStringLiteral("quiet");
    };
    const auto* first = map.snapshots.empty() ? nullptr : &map.snapshots.front();
    const auto* last = map.snapshots.empty() ? nullptr : &map.snapshots.back();
    return QStringLiteral("First section: ") + section(first) + QStringLiteral("  ·  Last section: ") +
           section(last) + QString::asprintf("  ·  %.2f s per sample", map.windowDurationSeconds);
}

} // namespace AudioCardText

AudioCardController::AudioCardController(LiveReceiveController& live, MacClockCheck& clock,
                                         std::function<QString()> selectedRadioModel,
                                         std::function<double()> wallNow, QObject* parent)
    : QObject(parent), live_(live), clock_(clock), selectedRadioModel_(std::move(selectedRadioModel)),
      wallNow_(std::move(wallNow))
{
    // Without an injected clock, the wall time is the system's, in seconds since the epoch.
    if (!wallNow_)
        wallNow_ = [] { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; };
}

void AudioCardController::chooseInput(const QString& uid)
{
    LiveReceiveState& s = live_.state();
    // The new generation and the cleared queue, history and in-progress flag leave no live-cycle
    // state from the old input.
    s.liveDecodeGeneration = wrappingAdd(s.liveDecodeGeneration);
    s.liveDecodeInProgress = false;
    s.queuedLiveCycles = {};
    s.liveCycleHistory.clear();
    s.liveDecodeStatus = QStringLiteral("Audio input changed. Start live receive again.");
    // Before the monitor stops: its stop redraws the pickers, which would show the old input once more.
    s.receiveAudioInputUID = uid;
    if (ReceiveAudioMonitor* monitor = live_.monitor()) {
        monitor->stop();
        // Both the running capture and any held clip belong to the old input.
        monitor->clipRecorder().discard();
    }
    s.clipSaveStatus = {};
    // Stored on the settings queue: the window never waits on the disk; other windows hear of it when
    // written.
    inputWrite_.start([store = live_.selectionStore(), model = selectedRadioModel_(),
                       uid]() mutable { store.save(model, uid); },
                      [] {});
    emit changed();
}

void AudioCardController::refreshInputs()
{
    live_.refreshInputs();
    const LiveReceiveState& s = live_.state();
    // Nothing to do when no input is chosen or the chosen one is still listed.
    if (s.receiveAudioInputUID.isEmpty() || live_.selectedInput())
        return;
    // The chosen input has gone: capture ends and the clip goes, but the choice stays.
    if (ReceiveAudioMonitor* monitor = live_.monitor()) {
        monitor->stop();
        monitor->clipRecorder().discard();
    }
    emit changed();
}

void AudioCardController::startAudioInput()
{
    ReceiveAudioMonitor* monitor = live_.monitor();
    const std::optional<AudioInputDevice> input = live_.selectedInput();
    // Without a monitor, or with a selected input that is not listed, nothing starts and no change
    // is announced.
    if (!monitor || !input)
        return;
    monitor->start(*input);
    emit changed();
}

void AudioCardController::stopAudioInput()
{
    if (ReceiveAudioMonitor* monitor = live_.monitor())
        monitor->stop();
    emit changed();
}

void AudioCardController::recordClip()
{
    // Clears any earlier save message so it does not sit beside a new recording.
    live_.state().clipSaveStatus = {};
    if (ReceiveAudioMonitor* monitor = live_.monitor())
        monitor->startClip();
    emit changed();
}

void AudioCardController::discardClip()
{
    if (ReceiveAudioMonitor* monitor = live_.monitor())
        monitor->clipRecorder().discard();
    live_.state().clipSaveStatus = {};
    emit changed();
}

void AudioCardController::saveAudioClip(const QObject* control)
{
    const bool pressed = clipSave_.press(control, [this] {
        ReceiveAudioMonitor* monitor = live_.monitor();
        // With no monitor or no captured clip, no panel is shown.
        if (!monitor || !monitor->clipRecorder().capturedClip())
            return;
        // The clip as it is now, whatever the monitor does with its own afterwards.
        const PCM16AudioClip clip = *monitor->clipRecorder().capturedClip();
        // The suggested file name is taken in UTC from the injected clock.
        const QDateTime now =
            QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(wallNow_() * 1000.0), QTimeZone::utc());
        FilePanelRequest request;
        request.title = QStringLiteral("Save WAV clip");
        request.nameFilters = {QStringLiteral("WAV audio (*.wav)")};
        request.suggestedName = proposedClipFileName(now);
        // On the queue of chosen files, so a second save lands after the first.
        clipSave_.saveToChosenFile(
            request,
            [this](const QString&) {
                live_.state().clipSaveStatus = {QStringLiteral("Saving local WAV clip…"),
                                                SentenceKind::progress};
                emit changed();
            },
            [clip](const QString& target) { return saveClipWAV(clip, target); },
            [this, clip](const QString& target, const std::optional<QString>& error) {
                // Success reports the clip's length and only the file's name, not its folder;
                // failure shows the writer's message.
                live_.state().clipSaveStatus = {
                    error ? QStringLiteral("Could not save WAV clip: ") + *error
                          : AudioCardText::savedClip(clip.durationSeconds(), QFileInfo(target).fileName())};
                emit changed();
            },
            // Cancelled: the press has ended, and what was said only while it lasted has gone.
            [this] { emit changed(); });
    });
    if (!pressed) {
        // The refused press is answered through the save status.
        clipSave_.sayStillUnderWay(live_.state().clipSaveStatus);
        emit changed();
    }
}

void AudioCardController::pageAppeared()
{
    live_.refreshInputs();
    // Inputs are refreshed and the clock is set before the live controller hears that the page
    // appeared.
    clock_.setClockNow(wallNow_());
    live_.pageAppeared();
}

void AudioCardController::tick()
{
    // Runs every 0.2 seconds; keeps the clock check and the level current without announcing a
    // change.
    clock_.setClockNow(wallNow_());
    if (ReceiveAudioMonitor* monitor = live_.monitor())
        monitor->refreshLevel();
}

void AudioCardController::pageLeft()
{
    // The live controller is told first, then the clock check.
    live_.pageDisappeared();
    clock_.pageLeft();
    emit changed();
}

} // namespace velmo
