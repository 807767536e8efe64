/*
 * Starts a child program through posix_spawn with three fresh pipes on its standard input, output
 * and error, keeps the parent's ends, and tracks the child until it is reaped. A mutex guards the
 * pid, the reaped flag and the termination time. This lets terminate() on one thread and
 * isRunning() or waitForExit() on another agree on whether the pid may still be signalled.
 * waitForExit() polls without blocking and escalates to SIGKILL two seconds after the first
 * terminate(). The destructor closes only the parent's pipe ends.
 */
#include "maintenance/screen/radio_screen_child_process.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The parent's environment, passed unchanged to the child.
extern char** environ;

namespace velmo
{

namespace
{
using Clock = std::chrono::steady_clock;
// Time from the first SIGTERM until SIGKILL is sent.
constexpr auto killGrace = std::chrono::seconds(2);
constexpr auto waitSlice = std::chrono::milliseconds(10);

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}
} // namespace

RadioScreenChildProcess::~RadioScreenChildProcess()
{
    closeFd(input_);
    closeFd(output_);
    closeFd(error_);
}

int RadioScreenChildProcess::launch(const QString& program, const QStringList& arguments)
{
    // Pipe ends are close-on-exec, so no other child (of this or another live view) inherits them;
    // dup2 onto 0, 1 and 2 clears the flag for this child alone.
    int in[2], out[2], err[2];
    // Each failure closes whatever pipes were already made and returns that errno.
    if (::pipe2(in, O_CLOEXEC) != 0)
        return errno;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(in[0]), ::close(in[1]);
        return error;
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
        return error;
    }

    const QByteArray path = QFile::encodeName(program);
    // argv[0] is the encoded program path. argumentBytes owns the bytes that argv points into, so
    // it must outlive posix_spawn.
    std::vector<QByteArray> argumentBytes{path};
    for (const QString& argument : arguments)
        argumentBytes.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts with every signal at its default action and none blocked, whatever the
    // calling thread ignores or masks.
    sigset_t allSignals, noSignals;
    sigfillset(&allSignals);
    sigemptyset(&noSignals);
    posix_spawnattr_setsigdefault(&attributes, &allSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    const int result = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (result != 0) {
        ::close(in[1]), ::close(out[0]), ::close(err[0]);
        return result;
    }
    std::lock_guard guard(lock_);
    pid_ = pid;
    input_ = in[1];
    output_ = out[0];
    error_ = err[0];
    return 0;
}

pid_t RadioScreenChildProcess::pid() const
{
    std::lock_guard guard(lock_);
    return pid_;
}

bool RadioScreenChildProcess::writeInput(const char* bytes, size_t count)
{
    // Partial writes advance the pointer and continue. On a failure other than EINTR, some of the
    // bytes may already have been written.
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
        count -= size_t(written);
    }
    return true;
}

bool RadioScreenChildProcess::closeInput()
{
    if (input_ < 0)
        return false;
    const int fd = input_;
    // input_ is cleared before close, so a second call returns false instead of closing a reused
    // descriptor number.
    input_ = -1;
    return ::close(fd) == 0;
}

bool RadioScreenChildProcess::reap(bool block)
{
    // Called with the lock held.
    if (pid_ <= 0 || reaped_)
        return true;
    int status = 0;
    pid_t answered;
    do {
        answered = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (answered < 0 && errno == EINTR);
    // ECHILD means there is no such child to wait for, which is also recorded as reaped.
    if (answered == pid_ || (answered < 0 && errno == ECHILD))
        reaped_ = true;
    return reaped_;
}

bool RadioScreenChildProcess::isRunning()
{
    std::lock_guard guard(lock_);
    return pid_ > 0 && !reap(false);
}

void RadioScreenChildProcess::terminate()
{
    std::lock_guard guard(lock_);
    if (pid_ <= 0 || reap(false))
        return;
    ::kill(pid_, SIGTERM);
    // Only the first terminate() starts the grace period; later calls resend SIGTERM without
    // moving it.
    if (!terminateSent_) {
        terminateSent_ = true;
        terminateSentAt_ = Clock::now();
    }
}

void RadioScreenChildProcess::waitForExit()
{
    for (;;) {
        {
            std::lock_guard guard(lock_);
            if (pid_ <= 0 || reap(false))
                return;
            // After the grace period, SIGKILL is resent on each 10 ms pass until reap succeeds.
            if (terminateSent_ && Clock::now() >= terminateSentAt_ + killGrace)
                ::kill(pid_, SIGKILL);
        }
        // The sleep happens outside the lock, so terminate() and isRunning() can run meanwhile.
        std::this_thread::sleep_for(waitSlice);
    }
}

} // namespace velmo
