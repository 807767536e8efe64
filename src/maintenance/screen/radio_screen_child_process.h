#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <chrono>
#include <mutex>

namespace velmo
{

// One child program of a live view (ssh or nc) with pipes on its standard input, output and error.
// It is started from an argument list, never through a shell, with default signal handling. Shared
// between the live-view worker, which reads, writes and reaps it, and the stream, which may end it
// from the GUI thread: the pid is signalled only until the child is reaped, so a reused pid is never hit.
class RadioScreenChildProcess
{
  public:
    RadioScreenChildProcess() = default;
    ~RadioScreenChildProcess();
    RadioScreenChildProcess(const RadioScreenChildProcess&) = delete;
    RadioScreenChildProcess& operator=(const RadioScreenChildProcess&) = delete;

    // 0 on success, else the launch's errno.
    int launch(const QString& program, const QStringList& arguments);

    pid_t pid() const;
    int inputFd() const { return input_; }
    int outputFd() const { return output_; }
    int errorFd() const { return error_; }

    // Writes all of `bytes` to the child's standard input; false on any failure (a closed reader gives
    // EPIPE, never the signal, which the stream ignores).
    bool writeInput(const char* bytes, size_t count);
    bool closeInput();

    // Reaps the child when it has exited; true while it runs.
    bool isRunning();
    // Asks a running child to end (SIGTERM).
    void terminate();
    // Waits until the child has exited and is reaped; a child that ignores SIGTERM for 2 seconds
    // after terminate() gets SIGKILL.
    void waitForExit();

  private:
    bool reap(bool block);

    mutable std::mutex lock_;
    pid_t pid_ = 0;
    bool reaped_ = false;
    std::chrono::steady_clock::time_point terminateSentAt_{};
    bool terminateSent_ = false;
    int input_ = -1;
    int output_ = -1;
    int error_ = -1;
};

} // namespace velmo
