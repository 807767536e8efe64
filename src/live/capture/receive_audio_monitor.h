// The window's one capture object: opens the chosen audio input as 16-bit mono PCM, meters it, watches
// that the device stays attached and audio keeps arriving, stamps each buffer with the UTC time of its
// first sample, and feeds the clip recorder (receive_clip_recorder.h), the live cycle cutter and the live
// waterfall.
#pragma once

#include "ft8/audio/pcm16_audio_clip.h"
#include "ft8/audio/wav_waterfall_analyzer.h"
#include "live/capture/audio_capture_backend.h"
#include "live/capture/audio_input_presence_watchdog.h"
#include "live/capture/buffer_time_stamper.h"
#include "live/capture/live_platform.h"
#include "live/capture/receive_clip_recorder.h"
#include "live/cycles/live_digital_cycle_buffer.h"
#include "live/cycles/live_digital_cycle_queue.h"
#include "live/cycles/live_waterfall_buffer.h"
#include "support/serial_queue.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace velmo
{

namespace AudioCaptureLiveness
{
constexpr double stallTimeoutSeconds = 3.0;
// True when more than 3 s passed since the last buffer; exactly 3 s is not a stall.
bool hasStalled(std::optional<double> lastCallbackUptime, double nowUptime);
} // namespace AudioCaptureLiveness

// What the monitor is built on; anything left empty gets the real implementation.
struct ReceiveAudioMonitorServices {
    std::shared_ptr<AudioCaptureBackend> backend;
    std::shared_ptr<MicrophonePermission> permission;
    std::shared_ptr<LiveClock> clock;
    std::shared_ptr<MainThreadPoster> poster;
    std::function<std::vector<AudioInputDevice>()> discoverInputs;
};

class ReceiveAudioMonitor : public QObject
{
    Q_OBJECT
  public:
    static constexpr const char* cycleQueueLabel = "velmo.live-receive-cycle";
    static constexpr int captureBufferBytes = 4'096;

    explicit ReceiveAudioMonitor(ReceiveAudioMonitorServices services = {}, QObject* parent = nullptr);
    ~ReceiveAudioMonitor() override;

    // Published state, main thread only.
    bool isRunning() const { return isRunning_; }
    bool isStarting() const { return isStarting_; }
    float levelDBFS() const { return levelDBFS_; }
    const QString& status() const { return status_; }
    bool isLiveCycleCapture() const { return isLiveCycleCapture_; }
    const QString& liveCycleStatus() const { return liveCycleStatus_; }
    bool captureStalled() const { return captureStalled_; }
    bool captureDisconnected() const { return captureDisconnected_; }
    std::int64_t liveCycleSequence() const { return liveCycleSequence_; }
    const std::optional<WAVWaterfall>& livePreviewWaterfall() const { return livePreviewWaterfall_; }

    // Fill of the level bar, 0 ... 1.
    double meterFraction() const;
    bool canRecordClip() const { return isRunning_ && inputSampleRate_ != 0; }
    // The rate clips and cycles are taken at; 0 when the open format cannot be.
    std::uint32_t inputSampleRate() const { return inputSampleRate_; }
    // The audio meter's average power mapped to the level shown: -60 ... 0, -60 for a non-finite value.
    static float levelFromAveragePower(float averagePowerDB);

    // Capture. The outcome of a start arrives through the published state.
    void start(const AudioInputDevice& input, std::optional<DigitalSlotMode> liveMode = std::nullopt);
    void stop();
    void startLiveCycles(DigitalSlotMode mode);
    void stopLiveCycles();
    LiveDigitalCycleDrain drainLiveCycles();
    // One step of metering and watching; the page calls it every 0.2 s.
    void refreshLevel();

    // The short recording: its state, and finishing, discarding and inspecting it. Its `changed()` is
    // forwarded as this monitor's.
    const ReceiveClipRecorder& clipRecorder() const { return clips_; }
    ReceiveClipRecorder& clipRecorder() { return clips_; }
    // Starts a recording at the open input's rate; nothing while no input is open.
    void startClip();

    // Holes the cutter skipped inside slots of the current live run (soak checks).
    std::int64_t liveCycleGapFrames() const { return liveCycleBuffer_.runGapFrames(); }

    // Waits until the cycle queue has run every item handed to it so far (tests, teardown).
    void waitForCycleQueue() { cycleQueue_.waitForDone(); }

  signals:
    // Any published value changed.
    void changed();
    // The four values the FT8 / FT4 page reacts to, each with its new value, only when it changed.
    void liveCycleSequenceChanged(qint64 sequence);
    void isStartingChanged(bool starting);
    void captureStalledChanged(bool stalled);
    void captureDisconnectedChanged(bool disconnected);

  private:
    void beginCapture(const AudioInputDevice& input);
    void fail(int code);
    void failMicrophoneAccess(const QString& message);
    void handleIncomingAudio(const std::uint8_t* bytes, std::size_t byteCount,
                             const AudioBufferTimeStamp& stamp);
    void cutOnCycleQueue(std::int64_t generation, const PCM16Bytes& bytes, double startTime,
                         std::uint32_t rate);
    bool liveRunIsCurrent(std::int64_t generation);
    void deliverCycle(std::int64_t generation, LiveDigitalCapturedCycle cycle);
    void deliverWaterfall(std::int64_t generation, WAVWaterfall waterfall);
    void closeSession();
    bool inputStillListed(const QString& uid) const;

    void setIsRunning(bool v);
    void setIsStarting(bool v);
    void setLevel(float v);
    void setStatus(const QString& v);
    void setLiveCycleStatus(const QString& v);
    void setCaptureStalled(bool v);
    void setCaptureDisconnected(bool v);
    void setIsLiveCycleCapture(bool v);
    void setPreviewWaterfall(std::optional<WAVWaterfall> v);

    ReceiveAudioMonitorServices services_;

    bool isRunning_ = false;
    bool isStarting_ = false;
    float levelDBFS_ = -60;
    QString status_ = QStringLiteral("Audio input is stopped.");
    bool isLiveCycleCapture_ = false;
    QString liveCycleStatus_ = QStringLiteral("Live digital receive is stopped.");
    bool captureStalled_ = false;
    bool captureDisconnected_ = false;
    std::int64_t liveCycleSequence_ = 0;
    std::optional<WAVWaterfall> livePreviewWaterfall_;

    std::unique_ptr<AudioCaptureSession> session_; // main thread
    bool pendingStart_ = false;
    std::int64_t startGeneration_ = 0;
    ReceiveClipRecorder clips_;
    std::uint32_t inputSampleRate_ = 0; // written on the main thread under liveStateLock_
    LiveDigitalCycleBuffer liveCycleBuffer_;
    LiveWaterfallBuffer liveWaterfallBuffer_; // cycle queue only
    LiveDigitalCycleDeliveryBuffer pendingLiveCycleDelivery_;
    QMutex liveStateLock_;
    std::int64_t liveGeneration_ = 0;
    bool liveEnabled_ = false;
    std::optional<DigitalSlotMode> pendingLiveMode_;
    BufferTimeStamper bufferTimes_; // under liveStateLock_
    std::optional<double> lastAudioCallbackUptime_;
    std::optional<QString> selectedInputUID_;
    AudioInputPresenceWatchdog inputPresenceWatchdog_;
    // Declared last: destroyed first, after the destructor has drained it.
    SerialQueue cycleQueue_{QString::fromLatin1(cycleQueueLabel)};
};

} // namespace velmo
