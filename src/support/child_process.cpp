#include "support/child_process.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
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

// What the forked child does before its exec.
struct ChildStart {
    int input; // -1: inherited
    int output;
    int error;
    const char* directory; // nullptr: this process's
    pid_t parent;
    int execFailure; // written the errno of a failed start
};

// In the forked child, async-signal-safe calls only: it ends (SIGTERM) when this process does, even by
// SIGKILL, so no tool outlives the program; default signal handling but SIGPIPE ignored, and no blocked
// signal; the pipes on
// 0, 1 and 2 (dup2 clears their close-on-exec for this child alone); then the exec.
[[noreturn]] void failStart(int execFailure)
{
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(execFailure, &error, sizeof error);
    ::_exit(127);
}

[[noreturn]] void startChild(const ChildStart& start, const char* path, char* const* argv, char* const* envp)
{
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0)
        failStart(start.execFailure);
    // This process may have ended between the fork and the line above: then nothing sends the signal.
    if (::getppid() != start.parent)
        ::_exit(127);
    struct sigaction byDefault {
    };
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &byDefault, nullptr);
    // Once this process has ended, the tool's output goes nowhere: it is told so by an error, not ended by
    // SIGPIPE, so the SIGTERM above still lets it remove what it was writing (zip's own temporary).
    struct sigaction ignored {
    };
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    ::sigaction(SIGPIPE, &ignored, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if ((start.input >= 0 && ::dup2(start.input, STDIN_FILENO) < 0) ||
        ::dup2(start.output, STDOUT_FILENO) < 0 || ::dup2(start.error, STDERR_FILENO) < 0)
        failStart(start.execFailure);
    if (start.directory && ::chdir(start.directory) != 0)
        failStart(start.execFailure);
    ::execve(path, argv, envp);
    failStart(start.execFailure);
}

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

    const QByteArray directory = QFile::encodeName(setup.workingDirectory);
    char* const* const environment = setup.environment ? envp.data() : environ;
    // The child tells a failed exec by its errno down this pipe; a successful exec closes it.
    Pipe execFailure;
    if (!execFailure.open())
        return errno;

    int result = 0;
    {
        // Held across the launch: a terminate() during it waits and then ends the new child.
        std::lock_guard guard(lock_);
        if (terminateRequested_)
            return stoppedBeforeLaunch;
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid < 0)
            return errno;
        if (pid == 0) {
            // The child: only async-signal-safe calls until the exec.
            startChild({setup.pipeInput ? in.ends[0] : -1, out.ends[1],
                        setup.errorIntoOutput ? out.ends[1] : err.ends[1],
                        directory.isEmpty() ? nullptr : directory.constData(), parent, execFailure.ends[1]},
                       path.constData(), argv.data(), environment);
        }
        ::close(execFailure.take(1));
        int childError = 0;
        ssize_t got;
        do {
            got = ::read(execFailure.ends[0], &childError, sizeof childError);
        } while (got < 0 && errno == EINTR);
        if (got == ssize_t(sizeof childError)) {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            result = childError;
        } else {
            pid_ = pid;
            input_ = setup.pipeInput ? in.take(1) : -1;
            output_ = out.take(0);
            error_ = setup.errorIntoOutput ? -1 : err.take(0);
        }
    }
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
