/*
 * Runs live receive on the main thread. start checks microphone permission and, once allowed,
 * beginCapture opens the input through the backend; from then on the capture thread gives every
 * buffer to the clip recorder and, while live cycles are on, stamps it and queues a copy on
 * cycleQueue_, where it is cut into cycles and waterfall previews posted back to the main thread.
 * refreshLevel, called from outside, updates the meter and stops everything when the device
 * disappears or buffers stop. startGeneration_ and liveGeneration_ let late callbacks and stale
 * work be ignored; liveStateLock_ guards what both threads touch.
 */
#include "live/capture/receive_audio_monitor.h"

#include "digital/digital_mode_rules.h"
#include "live/capture/audio_input_catalog.h"
#include "live/capture/qt_audio_capture_backend.h"
#include "live/cycles/digital_slot_clock.h"
#include "live/cycles/wrapping_counter.h"
#include "support/isolated_text.h"

#include <algorithm>
#include <cmath>

namespace velmo
{

namespace
{

const QString stoppedStatus = QStringLiteral("Audio input is stopped.");
const QString liveStoppedStatus = QStringLiteral("Live digital receive is stopped.");

} // namespace

// False with no callback yet, a non-finite time, or a clock that reads earlier than the callback;
// true only once the gap exceeds stallTimeoutSeconds.
bool AudioCaptureLiveness::hasStalled(std::optional<double> lastCallbackUptime, double nowUptime)
{
    if (!lastCallbackUptime || !std::isfinite(*lastCallbackUptime) || !std::isfinite(nowUptime) ||
        nowUptime < *lastCallbackUptime)
        return false;
    return nowUptime - *lastCallbackUptime > stallTimeoutSeconds;
}

ReceiveAudioMonitor::ReceiveAudioMonitor(ReceiveAudioMonitorServices services, QObject* parent)
    : QObject(parent), services_(std::move(services))
{
    connect(&clips_, &ReceiveClipRecorder::changed, this, &ReceiveAudioMonitor::changed);
    // Each service left empty gets its default; the default poster posts onto this object, so its
    // queued work dies with the monitor.
    if (!services_.backend)
        services_.backend = std::make_shared<QtAudioCaptureBackend>();
    if (!services_.permission)
        services_.permission = std::make_shared<OpenMicrophonePermission>();
    if (!services_.clock)
        services_.clock = std::make_shared<LiveClock>();
    if (!services_.poster)
        services_.poster = std::make_shared<QueuedPoster>(this);
    if (!services_.discoverInputs)
        services_.discoverInputs = &AudioInputCatalog::discover;
}

ReceiveAudioMonitor::~ReceiveAudioMonitor()
{
    // The input first, so no buffer arrives any more; then the cycle queue's last items. Main-thread
    // items still queued on this object are dropped by Qt with it.
    session_.reset();
    cycleQueue_.waitForDone();
}

double ReceiveAudioMonitor::meterFraction() const
{
    // Maps -60 ... 0 dBFS onto 0 ... 1: -30 dBFS gives 0.5.
    return std::clamp((static_cast<double>(levelDBFS_) + 60.0) / 60.0, 0.0, 1.0);
}

float ReceiveAudioMonitor::levelFromAveragePower(float averagePowerDB)
{
    // Minus infinity from digital silence, or any other non-finite value, reads as the floor of
    // -60.
    if (!std::isfinite(averagePowerDB))
        return -60;
    return std::clamp(averagePowerDB, -60.0f, 0.0f);
}

// --- starting and stopping -------------------------------------------------------------------------

void ReceiveAudioMonitor::start(const AudioInputDevice& input, std::optional<DigitalSlotMode> liveMode)
{
    // A second start while running or still starting is ignored.
    if (isRunning_ || pendingStart_)
        return;
    // A new generation makes callbacks left from an earlier start find themselves stale.
    startGeneration_ = wrappingAdd(startGeneration_);
    pendingLiveMode_ = liveMode;
    pendingStart_ = true;
    setIsStarting(true);
    setCaptureStalled(false);
    setCaptureDisconnected(false);
    setStatus(QStringLiteral("Checking microphone access…"));

    const std::int64_t generation = startGeneration_;
    // Only notDetermined falls through to asking; every other answer ends here.
    switch (services_.permission->status()) {
    case MicrophoneAuthorization::authorized:
        beginCapture(input);
        return;
    case MicrophoneAuthorization::restricted:
    case MicrophoneAuthorization::denied:
        failMicrophoneAccess(
            QStringLiteral("Microphone access is unavailable. Check macOS Privacy & Security settings."));
        return;
    case MicrophoneAuthorization::unexpected:
        failMicrophoneAccess(
            QStringLiteral("Microphone access could not be determined. Audio input remains stopped."));
        return;
    case MicrophoneAuthorization::notDetermined:
        break;
    }
    // True only while this same start is still pending: stop, a failure, a success or a later
    // start each make it false.
    auto stillAsking = [this, generation] { return pendingStart_ && startGeneration_ == generation; };
    std::shared_ptr<MainThreadPoster> poster = services_.poster;
    // The answer may come on any thread, so it is handed to the main thread before it is acted on.
    services_.permission->requestAccess([this, poster, input, stillAsking](bool granted) {
        poster->post([this, input, granted, stillAsking] {
            if (!stillAsking())
                return;
            if (granted)
                beginCapture(input);
            else
                failMicrophoneAccess(
                    QStringLiteral("Microphone access was not granted. Audio input remains stopped."));
        });
    });
    // If no answer comes within 30 s, the status is read again. Whichever of the answer and this
    // timer runs first clears pendingStart_, so the other does nothing.
    services_.poster->postAfter(30.0, [this, input, stillAsking] {
        if (!stillAsking())
            return;
        if (services_.permission->status() == MicrophoneAuthorization::authorized)
            beginCapture(input);
        else
            failMicrophoneAccess(QStringLiteral("macOS did not answer this build's microphone request. An "
                                                "earlier build's permission may not apply. "
                                                "Quit and reopen this build, check Privacy & Security → "
                                                "Microphone, then press Start again."));
    });
}

void ReceiveAudioMonitor::failMicrophoneAccess(const QString& message)
{
    // The live cycle status shows the failure only when a live mode was waiting on this start.
    const bool liveModeWasPending = pendingLiveMode_.has_value();
    pendingStart_ = false;
    pendingLiveMode_.reset();
    setStatus(message);
    if (liveModeWasPending)
        setLiveCycleStatus(message);
    setIsStarting(false);
}

void ReceiveAudioMonitor::fail(int code)
{
    pendingStart_ = false;
    pendingLiveMode_.reset();
    setStatus(
        QStringLiteral("The selected audio input could not start (code %1). No audio was saved.").arg(code));
    setIsStarting(false);
}

void ReceiveAudioMonitor::beginCapture(const AudioInputDevice& input)
{
    // Guards against a start already stopped or finished.
    if (!pendingStart_)
        return;
    AudioCaptureOpening opening = services_.backend->open(
        input, AudioCaptureFormat::requestFor(input),
        [this](const std::uint8_t* bytes, std::size_t count, const AudioBufferTimeStamp& stamp) {
            // With the Qt backend this runs on the session's own thread, not the main thread.
            handleIncomingAudio(bytes, count, stamp);
        });
    // A zero status without a session is still a failure, reported as code -1.
    if (opening.status != 0 || !opening.session) {
        fail(opening.status != 0 ? opening.status : -1);
        return;
    }
    session_ = std::move(opening.session);
    selectedInputUID_ = input.uid;
    // A fresh watchdog, so misses counted for an earlier input do not carry over.
    inputPresenceWatchdog_ = {};
    {
        QMutexLocker locker(&liveStateLock_);
        inputSampleRate_ = AudioCaptureFormat::recordableRate(opening.readBack);
        bufferTimes_.reset();
        // Seeding the callback time now makes an input that never delivers a buffer count as
        // stalled; with no time, hasStalled would stay false.
        lastAudioCallbackUptime_ = services_.clock->uptimeSeconds();
    }
    pendingStart_ = false;
    // Every value is in place before the page's handler hears that the start is over.
    setIsRunning(true);
    setLevel(-60);
    setStatus(
        QStringLiteral("Monitoring ") + isolatedText(input.name) +
        QStringLiteral(". Recording needs a separate action; audio is never uploaded or sent to the radio."));
    setIsStarting(false);
    // The waiting live mode starts last, because startLiveCycles needs isRunning_ and a sample
    // rate.
    if (pendingLiveMode_) {
        const DigitalSlotMode mode = *pendingLiveMode_;
        pendingLiveMode_.reset();
        startLiveCycles(mode);
    }
}

void ReceiveAudioMonitor::closeSession()
{
    session_.reset();
}

void ReceiveAudioMonitor::stop()
{
    // Bumping the generation makes any permission answer or timer still pending do nothing.
    startGeneration_ = wrappingAdd(startGeneration_);
    pendingStart_ = false;
    pendingLiveMode_.reset();
    stopLiveCycles();
    closeSession();
    clips_.finish();
    {
        QMutexLocker locker(&liveStateLock_);
        inputSampleRate_ = 0;
        bufferTimes_.reset();
        lastAudioCallbackUptime_.reset();
    }
    selectedInputUID_.reset();
    inputPresenceWatchdog_ = {};
    setIsRunning(false);
    setLevel(-60);
    setCaptureStalled(false);
    setCaptureDisconnected(false);
    setStatus(stoppedStatus);
    setIsStarting(false);
}

// --- clips --------------------------------------------------------------------------------------------

void ReceiveAudioMonitor::startClip()
{
    // Clips record at the rate read back when the input opened.
    if (isRunning_)
        clips_.start(inputSampleRate_);
}

// --- metering and watching ------------------------------------------------------------------------

bool ReceiveAudioMonitor::inputStillListed(const QString& uid) const
{
    // Each check lists the inputs afresh; the watchdog limits this to once per interval.
    const std::vector<AudioInputDevice> inputs = services_.discoverInputs();
    return std::any_of(inputs.begin(), inputs.end(), [&](const AudioInputDevice& d) { return d.uid == uid; });
}

void ReceiveAudioMonitor::refreshLevel()
{
    if (!isRunning_ || !session_)
        return;
    const double now = services_.clock->uptimeSeconds();

    if (selectedInputUID_) {
        const QString uid = *selectedInputUID_;
        if (inputPresenceWatchdog_.poll(now, [&] { return inputStillListed(uid); })) {
            // stop clears the disconnected flag and the status, so both are set after it.
            stop();
            setCaptureDisconnected(true);
            setStatus(QStringLiteral("Audio input stopped because the selected device disappeared. Reconnect "
                                     "it, then press Start again."));
            setLiveCycleStatus(QStringLiteral("Live receive stopped after the selected audio input "
                                              "disappeared. Reconnect and restart it."));
            return;
        }
    }

    // Copied under the lock, since the capture thread writes it on every buffer.
    std::optional<double> lastCallback;
    {
        QMutexLocker locker(&liveStateLock_);
        lastCallback = lastAudioCallbackUptime_;
    }
    if (AudioCaptureLiveness::hasStalled(lastCallback, now)) {
        // The stall is flagged after stop for the same reason.
        stop();
        setCaptureStalled(true);
        setStatus(
            QStringLiteral("Audio input stopped because no buffers arrived for over 3 seconds. Check the USB "
                           "connection, then press Start again."));
        setLiveCycleStatus(QStringLiteral("Live receive stopped after the audio stream stalled. Reconnect "
                                          "and restart the selected input."));
        return;
    }

    clips_.refresh();

    // With no reading, the level stays as it was.
    if (const std::optional<float> power = session_->averagePowerDB())
        setLevel(levelFromAveragePower(*power));
}

// --- the audio thread --------------------------------------------------------------------------------

void ReceiveAudioMonitor::handleIncomingAudio(const std::uint8_t* bytes, std::size_t byteCount,
                                              const AudioBufferTimeStamp& stamp)
{
    {
        QMutexLocker locker(&liveStateLock_);
        // Stamped for every buffer, however short, so the stall check sees any delivery.
        lastAudioCallbackUptime_ = services_.clock->uptimeSeconds();
    }
    // The clip recorder sees every buffer; the live path below needs at least one whole frame.
    clips_.append(bytes, byteCount);
    if (byteCount < 2)
        return;
    bool enabled = false;
    std::int64_t generation = 0;
    std::uint32_t rate = 0;
    {
        QMutexLocker locker(&liveStateLock_);
        enabled = liveEnabled_;
        generation = liveGeneration_;
        rate = inputSampleRate_;
    }
    if (!enabled || rate == 0)
        return;
    const double wallNow = services_.clock->wallClockSeconds();
    const double uptimeNow = services_.clock->uptimeSeconds();
    double startTime = 0;
    {
        QMutexLocker locker(&liveStateLock_);
        // One 2-byte frame per sample: 4,096 bytes are 2,048 frames. bufferTimes_ is reset from
        // the main thread, hence the lock.
        startTime = bufferTimes_.startTime(stamp, byteCount / 2, rate, wallNow, uptimeNow);
    }
    // The queued work keeps its own copy, as it runs after this call has returned.
    PCM16Bytes copy(bytes, bytes + byteCount);
    cycleQueue_.async([this, generation, copy = std::move(copy), startTime,
                       rate] { cutOnCycleQueue(generation, copy, startTime, rate); },
                      AtProcessEnd::cutOff);
}

// --- the cycle queue and deliveries ----------------------------------------------------------------

bool ReceiveAudioMonitor::liveRunIsCurrent(std::int64_t generation)
{
    QMutexLocker locker(&liveStateLock_);
    return liveEnabled_ && liveGeneration_ == generation;
}

void ReceiveAudioMonitor::cutOnCycleQueue(std::int64_t generation, const PCM16Bytes& bytes, double startTime,
                                          std::uint32_t rate)
{
    // Work from a stopped or restarted run is dropped here.
    if (!liveRunIsCurrent(generation))
        return;
    std::vector<LiveDigitalCapturedCycle> cycles = liveCycleBuffer_.append(bytes, startTime);
    std::optional<WAVWaterfall> waterfall = liveWaterfallBuffer_.append(bytes, startTime, rate);
    // Results go to the main thread tagged with the same generation, and are checked again there,
    // since live receive may stop while they wait.
    if (waterfall)
        services_.poster->post([this, generation, w = std::move(*waterfall)]() mutable {
            deliverWaterfall(generation, std::move(w));
        });
    for (LiveDigitalCapturedCycle& cycle : cycles)
        services_.poster->post(
            [this, generation, c = std::move(cycle)]() mutable { deliverCycle(generation, std::move(c)); });
}

void ReceiveAudioMonitor::deliverWaterfall(std::int64_t generation, WAVWaterfall waterfall)
{
    if (!liveRunIsCurrent(generation))
        return;
    setPreviewWaterfall(std::move(waterfall));
}

void ReceiveAudioMonitor::deliverCycle(std::int64_t generation, LiveDigitalCapturedCycle cycle)
{
    if (!liveRunIsCurrent(generation))
        return;
    const DigitalSlotMode mode = cycle.mode;
    const double startedAt = cycle.startedAt;
    // Cycles wait here until drainLiveCycles takes them; the signal carries the new sequence
    // number so a listener knows there is more.
    pendingLiveCycleDelivery_.append(std::move(cycle));
    liveCycleSequence_ = wrappingAdd(liveCycleSequence_);
    setLiveCycleStatus(QStringLiteral("Captured ") + modeText(mode) + QStringLiteral(" cycle at ") +
                       DigitalSlotClock::utcText(startedAt) +
                       QStringLiteral(" UTC from the selected Mac input."));
    emit liveCycleSequenceChanged(liveCycleSequence_);
}

void ReceiveAudioMonitor::startLiveCycles(DigitalSlotMode mode)
{
    // Needs a running input with a known rate.
    if (!isRunning_ || inputSampleRate_ == 0) {
        setLiveCycleStatus(
            QStringLiteral("Start a compatible, selected audio input before live digital receive."));
        return;
    }
    {
        QMutexLocker locker(&liveStateLock_);
        // Disabled first: the capture thread stops queueing, and queued work of the earlier run
        // fails the generation check while the buffers are reset.
        liveGeneration_ = wrappingAdd(liveGeneration_);
        liveEnabled_ = false;
    }
    liveCycleBuffer_.start(mode, inputSampleRate_);
    pendingLiveCycleDelivery_ = {};
    setPreviewWaterfall(std::nullopt);
    // The waterfall buffer is reset on the cycle queue, where cutOnCycleQueue uses it.
    cycleQueue_.async([this] { liveWaterfallBuffer_.reset(); }, AtProcessEnd::cutOff);
    {
        QMutexLocker locker(&liveStateLock_);
        // A second bump re-enables buffers under a generation no earlier work carries.
        liveGeneration_ = wrappingAdd(liveGeneration_);
        liveEnabled_ = true;
    }
    setIsLiveCycleCapture(true);
    setLiveCycleStatus(QStringLiteral("Receiving ") + modeText(mode) +
                       QStringLiteral(" audio cycles. The first partial UTC cycle is skipped."));
}

void ReceiveAudioMonitor::stopLiveCycles()
{
    {
        QMutexLocker locker(&liveStateLock_);
        // Queued and posted work of this run fails the generation check from here on.
        liveGeneration_ = wrappingAdd(liveGeneration_);
        liveEnabled_ = false;
    }
    liveCycleBuffer_.stop();
    cycleQueue_.async([this] { liveWaterfallBuffer_.reset(); }, AtProcessEnd::cutOff);
    pendingLiveCycleDelivery_ = {};
    setPreviewWaterfall(std::nullopt);
    setIsLiveCycleCapture(false);
    setLiveCycleStatus(liveStoppedStatus);
}

LiveDigitalCycleDrain ReceiveAudioMonitor::drainLiveCycles()
{
    return pendingLiveCycleDelivery_.drain();
}

// --- publishing ------------------------------------------------------------------------------------

void ReceiveAudioMonitor::setIsRunning(bool v)
{
    isRunning_ = v;
    emit changed();
}

void ReceiveAudioMonitor::setIsStarting(bool v)
{
    // changed is emitted on every set; isStartingChanged only when the value actually flips. The
    // stalled and disconnected setters below work the same way.
    const bool was = isStarting_;
    isStarting_ = v;
    emit changed();
    if (was != v)
        emit isStartingChanged(v);
}

void ReceiveAudioMonitor::setLevel(float v)
{
    levelDBFS_ = v;
    emit changed();
}

void ReceiveAudioMonitor::setStatus(const QString& v)
{
    status_ = v;
    emit changed();
}

void ReceiveAudioMonitor::setLiveCycleStatus(const QString& v)
{
    liveCycleStatus_ = v;
    emit changed();
}

void ReceiveAudioMonitor::setCaptureStalled(bool v)
{
    const bool was = captureStalled_;
    captureStalled_ = v;
    emit changed();
    if (was != v)
        emit captureStalledChanged(v);
}

void ReceiveAudioMonitor::setCaptureDisconnected(bool v)
{
    const bool was = captureDisconnected_;
    captureDisconnected_ = v;
    emit changed();
    if (was != v)
        emit captureDisconnectedChanged(v);
}

void ReceiveAudioMonitor::setIsLiveCycleCapture(bool v)
{
    isLiveCycleCapture_ = v;
    emit changed();
}

void ReceiveAudioMonitor::setPreviewWaterfall(std::optional<WAVWaterfall> v)
{
    livePreviewWaterfall_ = std::move(v);
    emit changed();
}

} // namespace velmo
