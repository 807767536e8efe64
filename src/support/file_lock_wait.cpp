#include "support/file_lock_wait.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Older C libraries name the field of a timer's target thread only by its inner name.
#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace velmo
{

namespace
{

// Interrupts a waiting flock when the deadline comes. Only its arrival matters.
void onWaitTimer(int) {}

// The real-time signal the wait's timer sends to the waiting thread, installed once without SA_RESTART so
// flock returns at it; 0 when it cannot be installed.
int waitSignal()
{
    static const int signal = [] {
        const int chosen = SIGRTMIN + 3;
        struct sigaction action {
        };
        action.sa_handler = onWaitTimer;
        sigemptyset(&action.sa_mask);
        return ::sigaction(chosen, &action, nullptr) == 0 ? chosen : 0;
    }();
    return signal;
}

enum class LockWait { locked, heldElsewhere, failed };

// Trying without blocking, for a thread that blocks the timer's signal: it may miss a lock held briefly
// and often, where a blocked wait is woken by the kernel when it is let go.
LockWait pollForLock(int fd, std::chrono::steady_clock::time_point deadline)
{
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return LockWait::locked;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return LockWait::failed;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return LockWait::heldElsewhere;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

bool signalBlocked(int signal)
{
    sigset_t blocked;
    return signal == 0 || ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked) != 0 ||
           sigismember(&blocked, signal);
}

// flock itself has no timeout: a timer of this thread interrupts its wait every few milliseconds, and the
// wait goes on until the lock is had or the deadline passed.
LockWait lockFileBefore(int fd, std::chrono::steady_clock::time_point deadline)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return LockWait::locked;
    if (errno != EWOULDBLOCK)
        return LockWait::failed;
    const int signal = waitSignal();
    timer_t timer{};
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = signal;
    event.sigev_notify_thread_id = ::gettid();
    if (signalBlocked(signal) || ::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0)
        return pollForLock(fd, deadline);
    // Repeating, so a tick that came just before flock began to wait cannot leave it waiting for good.
    const itimerspec ticks{{0, 5'000'000}, {0, 5'000'000}};
    ::timer_settime(timer, 0, &ticks, nullptr);
    LockWait outcome = LockWait::heldElsewhere;
    for (;;) {
        if (::flock(fd, LOCK_EX) == 0) {
            outcome = LockWait::locked;
            break;
        }
        if (errno != EINTR) {
            outcome = LockWait::failed;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    ::timer_delete(timer);
    return outcome;
}

} // namespace

bool fileOfItsOwn(const struct stat& status)
{
    return S_ISREG(status.st_mode) && status.st_nlink == 1;
}

int openLockedFile(const QString& path, std::chrono::steady_clock::time_point deadline, bool* heldElsewhere)
{
    if (heldElsewhere)
        *heldElsewhere = false;
    // Never through a link, and only a regular file of one name: the holder writes its record into it,
    // which must not land in another file (a second name, a hard link, is that other file), nor wait on a
    // FIFO.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    struct stat status {
    };
    if (::fstat(fd, &status) != 0 || !fileOfItsOwn(status)) {
        ::close(fd);
        return -1;
    }
    const LockWait outcome = lockFileBefore(fd, deadline);
    if (outcome != LockWait::locked) {
        if (heldElsewhere)
            *heldElsewhere = outcome == LockWait::heldElsewhere;
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace velmo
