/*
 * Drives the PulseAudio server through pactl and feeds it audio. PipeSource loads a
 * module-pipe-source whose FIFO lives in XDG_RUNTIME_DIR, and ToneWriter writes 16-bit samples
 * into such a FIFO from its own thread. The sine and sample-vector constructors both reduce to a
 * FrameSource, which the thread calls for successive 20-ms chunks, pacing the writes by frame
 * count against a steady clock. stop() sets a flag the thread checks and joins it, and each
 * destructor does its own cleanup.
 */
#include "pulse_peer.h"

#include <QDir>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#include <vector>

namespace velmo::test
{

// Not finishing within 5 s, crashing, or a non-zero exit all give nullopt. Otherwise it returns
// the trimmed stdout, which for load-module is the module index later used to unload it.
std::optional<QString> PulsePeer::pactl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(5'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool PulsePeer::reachable()
{
    return pactl({QStringLiteral("info")}).has_value();
}

QString PulsePeer::runtimeDir()
{
    return qEnvironmentVariable("XDG_RUNTIME_DIR");
}

PipeSource::PipeSource(const QString& description, int rate)
{
    // A random 12-hex-digit suffix keeps each source's name and FIFO path distinct.
    const QString name = QStringLiteral("velmo_test_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    fifo_ = QDir(PulsePeer::runtimeDir()).filePath(name + QStringLiteral(".fifo"));
    // module_ stays empty if loading fails, and loaded() reports that.
    module_ = PulsePeer::pactl({QStringLiteral("load-module"), QStringLiteral("module-pipe-source"),
                                QStringLiteral("source_name=") + name, QStringLiteral("file=") + fifo_,
                                QStringLiteral("format=s16le"), QStringLiteral("rate=%1").arg(rate),
                                QStringLiteral("channels=1"),
                                QStringLiteral("source_properties=device.description=") + description});
}

PipeSource::~PipeSource()
{
    unload();
}

// After the first call module_ is empty, so the destructor's later call sends nothing.
void PipeSource::unload()
{
    if (module_)
        PulsePeer::pactl({QStringLiteral("unload-module"), *module_});
    module_.reset();
}

namespace
{

std::vector<std::int16_t> sine(int rate, double frequencyHz, double amplitude, double seconds)
{
    // Truncates seconds times rate to whole frames, e.g. 10 s at 12000 Hz gives 120000 samples.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t k = 0; k < samples.size(); ++k)
        samples[k] = static_cast<std::int16_t>(std::lround(
            amplitude * 32'767.0 * std::sin(2 * M_PI * frequencyHz * static_cast<double>(k) / rate)));
    return samples;
}

} // namespace

ToneWriter::ToneWriter(const QString& fifo, int rate, double frequencyHz, double amplitude, double speed,
                       double seconds)
    : ToneWriter(fifo, rate, sine(rate, frequencyHz, amplitude, seconds), speed)
{
}

ToneWriter::ToneWriter(const QString& fifo, int rate, std::vector<std::int16_t> samples, double speed)
    : ToneWriter(
          fifo, rate,
          [samples = std::move(samples)](long long first, long long count) {
              // Clamps both ends to the vector, so a request past the end returns an empty vector,
              // which ends the writer's loop.
              const auto total = static_cast<long long>(samples.size());
              const long long begin = std::min(first, total);
              const long long end = std::min(first + count, total);
              return std::vector<std::int16_t>(samples.begin() + begin, samples.begin() + end);
          },
          speed)
{
}

ToneWriter::ToneWriter(const QString& fifo, int rate, FrameSource source, double speed)
{
    const std::string path = fifo.toStdString();
    thread_ = std::thread([this, path, rate, source = std::move(source), speed] {
        // The source may vanish under the writer: a broken pipe ends the writing, not the test.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        // Never blocked for good: a source that stopped reading (a test that failed early) must not keep
        // stop() from joining this thread.
        int fd = -1;
        // Opening a FIFO for writing with O_NONBLOCK fails with ENXIO until a reader has it open.
        // This retries every 10 ms until the source reads it or stop() is called; any other error
        // gives up.
        while (!stop_ && (fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Sets done_ even when no FIFO opened, so finished() still turns true.
        if (fd < 0) {
            done_ = true;
            return;
        }
        const auto writeAll = [&](const char* bytes, std::size_t size) {
            while (size > 0 && !stop_) {
                const ssize_t n = ::write(fd, bytes, size);
                if (n > 0) {
                    bytes += n;
                    size -= static_cast<std::size_t>(n);
                } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                    pollfd entry{fd, POLLOUT, 0};
                    ::poll(&entry, 1, 100);
                } else {
                    return false;
                }
            }
            // A write cut short by stop() counts as failure.
            return size == 0;
        };
        // rate / 50 frames is 20 ms, e.g. 240 frames at 12000 Hz.
        const auto chunk = static_cast<long long>(rate / 50);
        const auto begin = std::chrono::steady_clock::now();
        while (!stop_) {
            const std::vector<std::int16_t> samples = source(frames_, chunk);
            if (samples.empty() || !writeAll(reinterpret_cast<const char*>(samples.data()),
                                             samples.size() * sizeof(std::int16_t)))
                break;
            frames_ += static_cast<long long>(samples.size());
            // A writer that falls behind (a loaded machine) catches up at once: the capture places audio
            // by its frame count, not by when it arrives.
            const auto due =
                begin + std::chrono::duration<double>(static_cast<double>(frames_) / rate / speed);
            std::this_thread::sleep_until(due);
        }
        ::close(fd);
        done_ = true;
    });
}

ToneWriter::~ToneWriter()
{
    stop();
}

// Sets the flag the thread checks in each loop, then joins it; a second call finds nothing to
// join.
void ToneWriter::stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

} // namespace velmo::test
