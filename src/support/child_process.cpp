#include "support/child_process.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace velmo
{

namespace
{

constexpr auto waitSlice = std::chrono::milliseconds(10);

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Both ends of a close-on-exec pipe, closed on every way out unless taken.
struct Pipe {
    int ends[2] = {-1, -1};
    bool open() { return ::pipe2(ends, O_CLOEXEC) == 0; }
    int take(int end) { return std::exchange(ends[end], -1); }
    ~Pipe()
    {
        closeFd(ends[0]);
        closeFd(ends[1]);
    }
};

std::vector<char*> pointersTo(std::vector<QByteArray>& strings)
{
    std::vector<char*> pointers;
    for (QByteArray& bytes : strings)
        pointers.push_back(bytes.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

int terminationStatus(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return WTERMSIG(waitStatus);
    return waitStatus;
}

ChildProcess::~ChildProcess()
{
    closeFd(input_);
    closeFd(output_);
    closeFd(error_);
}

int ChildProcess::launch(const QString& program, const QStringList& arguments, const ChildProcessSetup& setup)
{
    Pipe in, out, err;
    if ((setup.pipeInput && !in.open()) || !out.open() || (!setup.errorIntoOutput && !err.open()))
        return errno;

    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> argumentBytes{path};
    for (const QString& argument : arguments)
        argumentBytes.push_back(argument.toUtf8());
    std::vector<char*> argv = pointersTo(argumentBytes);
    std::vector<QByteArray> environmentBytes;
    if (setup.environment) {
        for (auto it = setup.environment->cbegin(); it != setup.environment->cend(); ++it)
            environmentBytes.push_back((it.key() + QLatin1Char('=') + it.value()).toUtf8());
    }
    std::vector<char*> envp = pointersTo(environmentBytes);

    // dup2 onto 0, 1 and 2 clears close-on-exec for this child alone.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (setup.pipeInput)
        posix_spawn_file_actions_adddup2(&actions, in.ends[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, setup.errorIntoOutput ? out.ends[1] : err.ends[1],
                                     STDERR_FILENO);
    const QByteArray directory = QFile::encodeName(setup.workingDirectory);
    if (!directory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.constData());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t allSignals, noSignals;
    sigfillset(&allSignals);
    sigemptyset(&noSignals);
    posix_spawnattr_setsigdefault(&attributes, &allSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    int result = 0;
    {
        // Held across the launch: a terminate() during it waits and then ends the new child.
        std::lock_guard guard(lock_);
        if (terminateRequested_) {
            result = stoppedBeforeLaunch;
        } else {
            pid_t pid = 0;
            result = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(),
                                   setup.environment ? envp.data() : environ);
            if (result == 0) {
                pid_ = pid;
                input_ = setup.pipeInput ? in.take(1) : -1;
                output_ = out.take(0);
                error_ = setup.errorIntoOutput ? -1 : err.take(0);
            }
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return result;
}

pid_t ChildProcess::pid() const
{
    std::lock_guard guard(lock_);
    return pid_;
}

bool ChildProcess::writeInput(const char* bytes, std::size_t count)
{
    if (input_ < 0)
        return false;
    while (count > 0) {
        const ssize_t written = ::write(input_, bytes, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        count -= std::size_t(written);
    }
    return true;
}

bool ChildProcess::closeInput()
{
    if (input_ < 0)
        return false;
    const int fd = std::exchange(input_, -1);
    return ::close(fd) == 0;
}

bool ChildProcess::reap()
{
    if (pid_ <= 0 || reaped_)
        return true;
    int status = 0;
    pid_t answered;
    do {
        answered = ::waitpid(pid_, &status, WNOHANG);
    } while (answered < 0 && errno == EINTR);
    if (answered == pid_ || (answered < 0 && errno == ECHILD)) {
        reaped_ = true;
        waitStatus_ = answered == pid_ ? status : 0;
    }
    return reaped_;
}

bool ChildProcess::isRunning()
{
    std::lock_guard guard(lock_);
    return pid_ > 0 && !reap();
}

std::optional<int> ChildProcess::waitStatus() const
{
    std::lock_guard guard(lock_);
    return waitStatus_;
}

void ChildProcess::terminate()
{
    std::lock_guard guard(lock_);
    terminateRequested_ = true;
    if (pid_ <= 0 || terminateSentAt_ || reap())
        return;
    ::kill(pid_, SIGTERM);
    terminateSentAt_ = Clock::now();
}

bool ChildProcess::terminateRequested() const
{
    std::lock_guard guard(lock_);
    return terminateRequested_;
}

void ChildProcess::killIfTerminateIgnored(Clock::duration grace)
{
    std::lock_guard guard(lock_);
    if (killSent_ || !terminateSentAt_ || Clock::now() < *terminateSentAt_ + grace || reap())
        return;
    ::kill(pid_, SIGKILL);
    killSent_ = true;
}

void ChildProcess::waitForExit(Clock::duration grace)
{
    while (isRunning()) {
        killIfTerminateIgnored(grace);
        std::this_thread::sleep_for(waitSlice);
    }
}

} // namespace velmo
