/*
 * Holds a window's live receive state and steers its monitor. Start clears the history and asks
 * the monitor for live cycles; each delivered cycle is decoded in the background one at a time,
 * and the rest wait in a bounded queue whose overflow counts as skipped. A generation number,
 * raised by every reset and start, marks the decode that belongs to the current capture. Each
 * result goes into a history that keeps a slot once and holds at most maximumHistory entries.
 * Stalls and vanished inputs end the pipeline and list the inputs again.
 */
#include "live/live_receive_controller.h"

#include "digital/digital_mode_rules.h"
#include "live/cycles/digital_slot_clock.h"
#include "live/cycles/wrapping_counter.h"
#include "support/guarded_background.h"
#include "support/time_formats.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <exception>

namespace velmo
{

LiveReceiveController::LiveReceiveController(LiveReceiveServices services, const QString& selectedModel,
                                             QObject* parent)
    : QObject(parent), services_(std::move(services))
{
    // The stored uid may name a device that is not listed; selectedInput then returns nothing.
    state_.receiveAudioInputUID = services_.selectionStore.load(selectedModel);
}

void LiveReceiveController::attachMonitor(ReceiveAudioMonitor* monitor)
{
    monitor_ = monitor;
}

void LiveReceiveController::pageAppeared()
{
    // Old handlers go first so that showing the page again never connects a signal twice.
    for (const auto& c : pageConnections_)
        disconnect(c);
    pageConnections_.clear();
    if (!monitor_)
        return;
    pageConnections_.push_back(connect(monitor_, &ReceiveAudioMonitor::liveCycleSequenceChanged, this,
                                       [this] { handleLiveCycleSequence(); }));
    pageConnections_.push_back(connect(monitor_, &ReceiveAudioMonitor::isStartingChanged, this,
                                       &LiveReceiveController::handleIsStarting));
    pageConnections_.push_back(connect(monitor_, &ReceiveAudioMonitor::captureStalledChanged, this,
                                       &LiveReceiveController::handleCaptureStalled));
    pageConnections_.push_back(connect(monitor_, &ReceiveAudioMonitor::captureDisconnectedChanged, this,
                                       &LiveReceiveController::handleCaptureDisconnected));
}

void LiveReceiveController::pageDisappeared()
{
    for (const auto& c : pageConnections_)
        disconnect(c);
    pageConnections_.clear();
    resetPipeline();
    if (monitor_) {
        // Read before stop(), so the sentence is replaced only when live cycles were being
        // captured.
        const bool capturing = monitor_->isLiveCycleCapture();
        monitor_->stop();
        monitor_->clipRecorder().discard();
        // "Waiting for the next complete … cycle…" or "Decoding …" no longer holds: capture has stopped.
        if (capturing)
            state_.liveDecodeStatus = monitor_->liveCycleStatus();
    }
    state_.clipSaveStatus = {};
    emit changed();
}

std::optional<AudioInputDevice> LiveReceiveController::selectedInput() const
{
    // An empty uid means no choice; it matches no listed device, even one whose uid is empty.
    if (state_.receiveAudioInputUID.isEmpty())
        return std::nullopt;
    for (const AudioInputDevice& d : state_.audioInputs)
        if (d.uid == state_.receiveAudioInputUID)
            return d;
    return std::nullopt;
}

void LiveReceiveController::refreshInputs()
{
    state_.audioInputs = services_.discoverInputs();
    emit changed();
}

void LiveReceiveController::resetPipeline()
{
    // The new number sets any decode started under the old one apart from later ones.
    state_.liveDecodeGeneration = wrappingAdd(state_.liveDecodeGeneration);
    state_.liveDecodeInProgress = false;
    state_.queuedLiveCycles = {};
}

void LiveReceiveController::startLiveReceive()
{
    const std::optional<AudioInputDevice> input = selectedInput();
    // Without a listed chosen input or a monitor, Start does nothing and no state changes.
    if (!input || !monitor_)
        return;
    state_.liveDecodeGeneration = wrappingAdd(state_.liveDecodeGeneration);
    state_.liveCycleHistory.clear();
    state_.liveSelectedCycle = 0;
    state_.liveFollowLatestCycle = true;
    state_.liveSkippedCycles = 0;
    state_.liveDecodeInProgress = false;
    state_.queuedLiveCycles = {};
    state_.liveDecodeStatus = QStringLiteral("Waiting for the next complete ") +
                              modeText(state_.liveReceiveMode) + QStringLiteral(" UTC audio cycle…");
    // The first changed() shows the waiting sentence before the monitor is touched; the second
    // covers what the monitor then changed.
    emit changed();
    // A running monitor only switches to live cycles, and if it still does not capture them, its
    // own sentence replaces the waiting one; a stopped monitor is started on the input in the
    // mode.
    if (monitor_->isRunning()) {
        monitor_->startLiveCycles(state_.liveReceiveMode);
        if (!monitor_->isLiveCycleCapture())
            state_.liveDecodeStatus = monitor_->liveCycleStatus();
    } else {
        monitor_->start(*input, state_.liveReceiveMode);
    }
    emit changed();
}

void LiveReceiveController::stopLiveReceive()
{
    resetPipeline();
    if (monitor_)
        monitor_->stop();
    state_.liveDecodeStatus =
        QStringLiteral("Live receive stopped. Earlier decoded cycles remain visible in this window.");
    emit changed();
}

void LiveReceiveController::processLiveCapturedCycle(const LiveDigitalCapturedCycle& cycle)
{
    // While a decode runs the cycle waits. A cycle pushed out of the full queue counts as skipped,
    // and merging into a waiting copy of the same slot counts nothing.
    if (state_.liveDecodeInProgress) {
        if (state_.queuedLiveCycles.enqueue(cycle))
            state_.liveSkippedCycles = wrappingAdd(state_.liveSkippedCycles);
        state_.liveDecodeStatus =
            QStringLiteral("A receive cycle is queued while the previous audio is decoded.");
        emit changed();
        return;
    }
    // Only a copy with the following audio builds on the slot's earlier result.
    std::optional<LiveDigitalDecodedCycle> earlier;
    // A slot decoded once and delivered again with its following audio finds its earlier result
    // here and gets the follow-up decode; without a match the decode is full.
    if (cycle.followingPCM16Samples) {
        const auto found = std::find_if(state_.liveCycleHistory.begin(), state_.liveCycleHistory.end(),
                                        [&](const LiveDigitalDecodedCycle& d) {
                                            return d.mode == cycle.mode && d.startedAt == cycle.startedAt;
                                        });
        if (found != state_.liveCycleHistory.end())
            earlier = *found;
    }
    // The ticket holds the generation at the start, which publish's "still current" check compares
    // against.
    const GenerationTicket current(state_.liveDecodeGeneration);
    state_.liveDecodeInProgress = true;
    state_.liveDecodeStatus = QStringLiteral("Decoding ") + modeText(cycle.mode) + QStringLiteral(" cycle ") +
                              DigitalSlotClock::utcText(cycle.startedAt) + QStringLiteral(" UTC…");
    emit changed();
    runGuardedInBackground(
        this, current,
        [decode = services_.decode, cycle, earlier]() -> DecodeOutcome {
            DecodeOutcome outcome;
            try {
                // A null previous pointer asks for a full decode.
                outcome.cycle = decode(cycle, earlier ? &*earlier : nullptr);
            } catch (const std::exception& error) {
                outcome.error = QString::fromUtf8(error.what());
            } catch (...) {
                outcome.error = QStringLiteral("Unknown error.");
            }
            return outcome;
        },
        [this](DecodeOutcome outcome) { publish(std::move(outcome)); });
}

void LiveReceiveController::publish(DecodeOutcome outcome)
{
    if (!monitor_ || !monitor_->isLiveCycleCapture()) {
        // Capture ended without a pipeline reset (a change of radio model, Stop audio input or a refresh
        // that no longer lists the input stops the monitor alone): the result is dropped, and the decode it
        // belonged to is over, so nothing stays busy or waiting and the sentence says that capture stopped.
        state_.liveDecodeInProgress = false;
        state_.queuedLiveCycles = {};
        if (monitor_)
            state_.liveDecodeStatus = monitor_->liveCycleStatus();
        emit changed();
        return;
    }
    state_.liveDecodeInProgress = false;
    QString sentence;
    // A failed decode adds nothing to history but still lets the next waiting cycle start.
    if (!outcome.cycle) {
        sentence = QStringLiteral("Cycle could not be decoded: ") + outcome.error;
    } else {
        const LiveDigitalDecodedCycle& decoded = *outcome.cycle;
        if (services_.diagnostics)
            services_.diagnostics(decodedRecord(decoded), QStringLiteral("receive"));
        // The message count is read before the cycle is moved into history.
        sentence = QString::number(decoded.messages.size()) +
                   QStringLiteral(" validated message(s) in the ") +
                   DigitalSlotClock::utcText(decoded.startedAt) + QStringLiteral(" UTC cycle.");
        appendToHistory(std::move(*outcome.cycle));
    }
    state_.liveDecodeStatus = sentence;
    emit changed();
    // Taking one waiting cycle per finished decode keeps decodes serial. The cycle re-enters
    // processLiveCapturedCycle and starts at once, since the in-progress flag was just cleared.
    if (std::optional<LiveDigitalCapturedCycle> next = state_.queuedLiveCycles.dequeue())
        processLiveCapturedCycle(*next);
}

void LiveReceiveController::appendToHistory(LiveDigitalDecodedCycle cycle)
{
    auto& history = state_.liveCycleHistory;
    // A follow-up decode of a slot already in history replaces that entry instead of adding one.
    const auto same = std::find_if(history.begin(), history.end(), [&](const LiveDigitalDecodedCycle& d) {
        return d.mode == cycle.mode && d.startedAt == cycle.startedAt;
    });
    if (same != history.end()) {
        *same = std::move(cycle); // in place: the selection stays where it is
        return;
    }
    history.push_back(std::move(cycle));
    // Past the limit the oldest entry goes. A fixed selection moves down by one to keep its cycle,
    // so 5 becomes 4; it stays at 0 when the dropped entry was the selected one.
    if (static_cast<int>(history.size()) > LiveReceiveState::maximumHistory) {
        history.erase(history.begin());
        if (!state_.liveFollowLatestCycle)
            state_.liveSelectedCycle = std::max<std::int64_t>(0, state_.liveSelectedCycle - 1);
    }
    // Following the latest keeps the selection on the last entry, including after a drop.
    if (state_.liveFollowLatestCycle)
        state_.liveSelectedCycle = static_cast<std::int64_t>(history.size()) - 1;
}

void LiveReceiveController::handleLiveCycleSequence()
{
    if (!monitor_ || !monitor_->isLiveCycleCapture())
        return;
    LiveDigitalCycleDrain drained = monitor_->drainLiveCycles();
    // Drops from the monitor's full buffer join the drops of this controller's own queue in the
    // skipped count.
    state_.liveSkippedCycles = wrappingAdd(state_.liveSkippedCycles, drained.dropped);
    for (const LiveDigitalCapturedCycle& cycle : drained.cycles)
        processLiveCapturedCycle(cycle);
    emit changed();
}

void LiveReceiveController::handleIsStarting(bool starting)
{
    // Only a start that ended without running, while the waiting sentence still shows, lets the
    // monitor's sentence replace it; the plain stopped sentence is ignored.
    if (starting || !monitor_ || monitor_->isRunning() ||
        !state_.liveDecodeStatus.startsWith(QStringLiteral("Waiting for the next complete")))
        return;
    if (monitor_->status() == QStringLiteral("Audio input is stopped."))
        return;
    state_.liveDecodeStatus = monitor_->status();
    emit changed();
}

void LiveReceiveController::endCaptureAfterFault(const QString& sentence)
{
    resetPipeline();
    // The list is read again so it no longer offers an input that vanished.
    state_.audioInputs = services_.discoverInputs();
    state_.liveDecodeStatus = sentence;
    emit changed();
}

void LiveReceiveController::handleCaptureStalled(bool stalled)
{
    // A false value, the stall clearing, changes nothing.
    if (stalled)
        endCaptureAfterFault(QStringLiteral(
            "Audio input stalled. Check the USB connection, then press Start live receive again."));
}

void LiveReceiveController::handleCaptureDisconnected(bool disconnected)
{
    if (disconnected)
        endCaptureAfterFault(QStringLiteral(
            "Selected audio input disappeared. Reconnect it, then press Start live receive again."));
}

void LiveReceiveController::selectModel(const QString& model)
{
    if (monitor_) {
        monitor_->stop();
        monitor_->clipRecorder().discard();
    }
    state_.clipSaveStatus = {};
    state_.receiveAudioInputUID = services_.selectionStore.load(model);
}

void LiveReceiveController::followStoredInputChoice(const QString& model)
{
    // While capture runs or starts the stored choice is not taken; only a later call picks it up.
    if (monitor_ && (monitor_->isRunning() || monitor_->isStarting()))
        return;
    const QString stored = services_.selectionStore.load(model);
    if (stored == state_.receiveAudioInputUID)
        return;
    state_.receiveAudioInputUID = stored;
    emit changed();
}

QByteArray LiveReceiveController::decodedRecord(const LiveDigitalDecodedCycle& cycle)
{
    QJsonArray messages;
    for (const LiveDigitalDecodedMessage& m : cycle.messages)
        messages.append(m.text);
    // startedAt is seconds since the epoch, so 1.5 becomes 1500 ms, rounded to the nearest
    // millisecond.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(std::llround(cycle.startedAt * 1000.0)), QTimeZone::utc());
    QJsonObject record{{QStringLiteral("event"), QStringLiteral("capture-slot-decoded")},
                       {QStringLiteral("mode"), modeText(cycle.mode)},
                       {QStringLiteral("cycleStartUTC"), iso8601UTC(start, true)},
                       {QStringLiteral("decodeSeconds"), cycle.decoderSeconds},
                       {QStringLiteral("messages"), messages}};
    // Compact output keeps each record on one line.
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

} // namespace velmo
