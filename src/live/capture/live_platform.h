// The clock, the main-thread hand-off and the microphone permission of live receive, as seams.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

namespace velmo
{

class LiveClock
{
  public:
    virtual ~LiveClock() = default;
    // Seconds of a steady clock that never jumps (system uptime).
    virtual double uptimeSeconds() const;
    // Seconds since 1970 UTC from the wall clock.
    virtual double wallClockSeconds() const;
};

// Runs work on the main thread later. `post` may be called from any thread.
class MainThreadPoster
{
  public:
    virtual ~MainThreadPoster() = default;
    virtual void post(std::function<void()> work) = 0;
    virtual void postAfter(double seconds, std::function<void()> work) = 0;
};

// Posts as queued calls on a context object; calls still waiting when it is destroyed never run.
class QueuedPoster : public MainThreadPoster
{
  public:
    explicit QueuedPoster(QObject* context) : context_(context) {}
    void post(std::function<void()> work) override;
    void postAfter(double seconds, std::function<void()> work) override;

  private:
    QPointer<QObject> context_; // work posted after the context is gone is dropped
};

enum class MicrophoneAuthorization { authorized, denied, restricted, notDetermined, unexpected };

class MicrophonePermission
{
  public:
    virtual ~MicrophonePermission() = default;
    virtual MicrophoneAuthorization status() const = 0;
    // Asks the operator; the answer may come on any thread.
    virtual void requestAccess(std::function<void(bool granted)> completion) = 0;
};

// Linux asks no permission for audio input: always authorised.
class OpenMicrophonePermission : public MicrophonePermission
{
  public:
    MicrophoneAuthorization status() const override { return MicrophoneAuthorization::authorized; }
    void requestAccess(std::function<void(bool)> completion) override { completion(true); }
};

} // namespace velmo
