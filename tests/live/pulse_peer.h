#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace velmo::test
{

// The private PulseAudio server the test command starts (scripts/pulse-peer.sh), reached through
// XDG_RUNTIME_DIR, and pipe sources loaded into it for one test.
class PulsePeer
{
  public:
    static std::optional<QString> pactl(const QStringList& arguments);
    static bool reachable();
    static QString runtimeDir();
};

// A source named `description` (no spaces) whose audio a test writes into its FIFO; unloaded when destroyed.
class PipeSource
{
  public:
    PipeSource(const QString& description, int rate);
    ~PipeSource();
    bool loaded() const { return module_.has_value(); }
    void unload();
    const QString& fifoPath() const { return fifo_; }

  private:
    QString fifo_;
    std::optional<QString> module_;
};

// Frames `first` ... `first` + `count` - 1 of a stream (fewer at its end, none past it). Called on the
// writer's thread.
using FrameSource = std::function<std::vector<std::int16_t>(long long first, long long count)>;

// Writes 16-bit samples into a FIFO on its own thread, in 20-ms chunks paced at `speed` times real time,
// until stopped or all are written.
class ToneWriter
{
  public:
    // A sine of `seconds`.
    ToneWriter(const QString& fifo, int rate, double frequencyHz, double amplitude, double speed,
               double seconds);
    ToneWriter(const QString& fifo, int rate, std::vector<std::int16_t> samples, double speed);
    ToneWriter(const QString& fifo, int rate, FrameSource source, double speed);
    ~ToneWriter();
    void stop();
    bool finished() const { return done_; }
    long long framesWritten() const { return frames_; }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::atomic<long long> frames_{0};
    std::thread thread_;
};

} // namespace velmo::test
