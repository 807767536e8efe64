/*
 * Provides test doubles for each service a ReceiveAudioMonitor depends on, plus MonitorRig, which
 * wires them into one monitor. The test sets the clock fields, decides when posted main-thread
 * work runs, answers permission requests by hand, and plays the audio thread by calling
 * FakeBackend::deliver into the handler the monitor passed to open. FakeSession reports its
 * destruction through a flag the backend owns, so a test can see when the monitor closes capture.
 */
#pragma once

#include "live/capture/receive_audio_monitor.h"

#include <QMutex>
#include <deque>

namespace velmo::test
{

class FakeClock : public LiveClock
{
  public:
    double uptimeSeconds() const override { return uptime; }
    double wallClockSeconds() const override { return wall; }
    // Starting at 1000 leaves room for the tests' host times of uptime minus a few seconds.
    double uptime = 1'000;
    double wall = 0;
};

// Collects main-thread work; the test runs it when it chooses.
class ManualPoster : public MainThreadPoster
{
  public:
    void post(std::function<void()> work) override
    {
        QMutexLocker locker(&lock);
        posted.push_back(std::move(work));
    }
    void postAfter(double seconds, std::function<void()> work) override
    {
        QMutexLocker locker(&lock);
        delayed.emplace_back(seconds, std::move(work));
    }
    // Runs immediate work in FIFO order, including work posted while it runs, until the queue is
    // empty, and returns how many ran. The lock is released before each call so the work may post
    // again. Delayed work is never run here; tests call delayed entries themselves.
    int runPosted()
    {
        int count = 0;
        for (;;) {
            std::function<void()> work;
            {
                QMutexLocker locker(&lock);
                if (posted.empty())
                    return count;
                work = std::move(posted.front());
                posted.pop_front();
            }
            work();
            ++count;
        }
    }
    QMutex lock;
    std::deque<std::function<void()>> posted;
    std::vector<std::pair<double, std::function<void()>>> delayed;
};

class FakePermission : public MicrophonePermission
{
  public:
    MicrophoneAuthorization status() const override { return authorization; }
    // Requests are only stored; the test answers one by calling pending[i] itself.
    void requestAccess(std::function<void(bool)> completion) override
    {
        pending.push_back(std::move(completion));
    }
    MicrophoneAuthorization authorization = MicrophoneAuthorization::authorized;
    std::vector<std::function<void(bool)>> pending;
};

class FakeSession : public AudioCaptureSession
{
  public:
    explicit FakeSession(bool* closed) : closed_(closed) {}
    // Destroying the session sets the backend's closed flag, which is how tests see that capture
    // was closed.
    ~FakeSession() override { *closed_ = true; }
    std::optional<float> averagePowerDB() override { return power; }
    std::optional<float> power = -20.0f;

  private:
    bool* closed_;
};

// Opens every input at once; the test plays the audio thread by calling `deliver`.
class FakeBackend : public AudioCaptureBackend
{
  public:
    AudioCaptureOpening open(const AudioInputDevice& input, const AudioCaptureFormat& requested,
                             AudioBufferHandler h) override
    {
        ++opens;
        lastRequest = requested;
        lastInput = input;
        AudioCaptureOpening opening;
        // A non-zero failStatus returns an opening with no session, leaving session, handler and
        // closed as they were.
        opening.status = failStatus;
        if (failStatus != 0)
            return opening;
        closed = false;
        auto s = std::make_unique<FakeSession>(&closed);
        session = s.get();
        opening.session = std::move(s);
        AudioCaptureFormat readBack = requested;
        // Lets a test make the reported format differ from the request, e.g. 44100.5 when 44100
        // was asked.
        if (readBackRate)
            readBack.sampleRate = *readBackRate;
        opening.readBack = readBack;
        handler = std::move(h);
        frames = 0;
        return opening;
    }
    // One buffer stamped with its frame count since the input opened.
    void deliver(const PCM16Bytes& bytes)
    {
        AudioBufferTimeStamp stamp;
        // The stamp is the frame count before this buffer: two 800-frame buffers are stamped 0 and
        // 800, and a 1-byte buffer adds no frames.
        stamp.sampleTime = static_cast<double>(frames);
        frames += static_cast<std::int64_t>(bytes.size() / 2);
        handler(bytes.data(), bytes.size(), stamp);
    }
    // Passes the caller's stamp unchanged but still advances frames.
    void deliver(const PCM16Bytes& bytes, const AudioBufferTimeStamp& stamp)
    {
        frames += static_cast<std::int64_t>(bytes.size() / 2);
        handler(bytes.data(), bytes.size(), stamp);
    }
    int opens = 0;
    int failStatus = 0;
    std::optional<double> readBackRate;
    AudioCaptureFormat lastRequest;
    AudioInputDevice lastInput;
    AudioBufferHandler handler;
    FakeSession* session = nullptr;
    bool closed = true;
    std::int64_t frames = 0;
};

struct MonitorRig {
    std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
    std::shared_ptr<FakePermission> permission = std::make_shared<FakePermission>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<ManualPoster> poster = std::make_shared<ManualPoster>();
    std::vector<AudioInputDevice> listed;
    std::unique_ptr<ReceiveAudioMonitor> monitor;

    explicit MonitorRig(double rate = 8'000)
    {
        listed.push_back(AudioInputDevice{1, "USB Audio CODEC", "usb-codec", rate, true});
        // The listing lambda captures this, so a test changes what the monitor lists by editing
        // listed; the rig must stay where it was built.
        ReceiveAudioMonitorServices services{backend, permission, clock, poster, [this] { return listed; }};
        monitor = std::make_unique<ReceiveAudioMonitor>(services);
    }
    const AudioInputDevice& input() const { return listed.front(); }
    // Lets the cycle queue finish, then runs what it posted to the main thread.
    int settle()
    {
        monitor->waitForCycleQueue();
        return poster->runPosted();
    }
};

} // namespace velmo::test
