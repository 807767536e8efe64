// One child program with pipes, started and ended the same way for every tool the application runs.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>

namespace velmo
{

struct ChildProcessSetup {
    bool pipeInput = true;                             // false: standard input is inherited from this process
    bool errorIntoOutput = false;                      // standard error goes down the output pipe too
    std::optional<QMap<QString, QString>> environment; // the complete environment; absent: this process's
    QString workingDirectory;                          // empty: this process's
};

// A child started from an argument list, never through a shell, with default signal handling whatever this
// process ignores or blocks. Shared between the thread that reads, writes and reaps it and any thread that
// ends it: the pid is signalled only until the child is reaped, so a reused pid is never hit, and a
// terminate() that comes before the launch keeps the child from starting. The child is sent SIGTERM when the
// thread that launched it ends, which a process end (a kill included) is: no tool outlives the program. So
// the thread that launches a child outlives it (the tool runner's and the live view's do, and the main one).
class ChildProcess
{
  public:
    using Clock = std::chrono::steady_clock;
    // What launch() returns when terminate() came first.
    static constexpr int stoppedBeforeLaunch = -1;

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // 0 on success, stoppedBeforeLaunch, or the launch's errno. The pipe ends are close-on-exec, so no
    // other child inherits them.
    int launch(const QString& program, const QStringList& arguments, const ChildProcessSetup& setup = {});

    pid_t pid() const;
    int outputFd() const { return output_; }
    int errorFd() const { return error_; }

    // Writes all of `bytes` to the child's standard input; false on any failure (a closed reader gives
    // EPIPE, as long as this process ignores SIGPIPE).
    bool writeInput(const char* bytes, std::size_t count);
    bool closeInput();

    // Reaps the child when it has exited; true while it runs.
    bool isRunning();
    // The raw wait status once the child has been reaped.
    std::optional<int> waitStatus() const;
    // Asks a running child to end (SIGTERM, once); before the launch, keeps it from starting.
    void terminate();
    bool terminateRequested() const;
    // Sends SIGKILL to a child still running `grace` after terminate().
    void killIfTerminateIgnored(Clock::duration grace);
    // Waits until the child has exited and is reaped, with killIfTerminateIgnored(grace) along the way.
    void waitForExit(Clock::duration grace = std::chrono::seconds(2));

  private:
    bool reap(); // with the lock held

    mutable std::mutex lock_;
    pid_t pid_ = 0;
    bool reaped_ = false;
    std::optional<int> waitStatus_;
    bool terminateRequested_ = false;
    std::optional<Clock::time_point> terminateSentAt_;
    bool killSent_ = false;
    int input_ = -1;
    int output_ = -1;
    int error_ = -1;
};

// A raw wait status as one number: the exit code, or the number of the signal that ended the child.
int terminationStatus(int waitStatus);

} // namespace velmo
