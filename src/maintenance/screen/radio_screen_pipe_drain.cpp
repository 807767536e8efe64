/*
 * Copies a child's pipe into a bounded tail on a thread started by the constructor. run() polls in
 * 50 ms steps until end of file or a poll error. After finish() sets finishing_, it reads only
 * what is ready immediately, for at most 256 more reads, and finish() then joins. The lock guards
 * tail_ and cut_ between that thread and tail().
 */
#include "maintenance/screen/radio_screen_pipe_drain.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace velmo
{

RadioScreenPipeDrain::RadioScreenPipeDrain(int fd, size_t keepBytes)
    : keepBytes_(keepBytes), thread_([this, fd] { run(fd); })
{
}

RadioScreenPipeDrain::~RadioScreenPipeDrain()
{
    finish();
}

void RadioScreenPipeDrain::finish()
{
    finishing_ = true;
    if (thread_.joinable())
        thread_.join();
}

QByteArray RadioScreenPipeDrain::tail() const
{
    std::lock_guard guard(lock_);
    if (!cut_)
        return tail_;
    qsizetype start = 0;
    // Skips continuation bytes (10xxxxxx) left at the front by a cut. For example, a three-byte
    // character cut after its first byte loses its remaining two.
    while (start < tail_.size() && (uchar(tail_[start]) & 0xC0) == 0x80)
        ++start;
    return tail_.mid(start);
}

void RadioScreenPipeDrain::run(int fd)
{
    char chunk[4096];
    int readsAfterFinish = 0;
    for (;;) {
        const bool last = finishing_;
        // Once finishing, a writer that never pauses cannot hold the thread.
        if (last && ++readsAfterFinish > 256)
            return;
        pollfd entry{fd, POLLIN, 0};
        // While finishing, the timeout is zero, so an empty pipe ends the loop at once.
        const int ready = ::poll(&entry, 1, last ? 0 : 50);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            if (last || ready < 0)
                return;
            continue;
        }
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        std::lock_guard guard(lock_);
        tail_.append(chunk, count);
        // With keepBytes 100 and 130 bytes held, the oldest 30 are dropped.
        if (size_t(tail_.size()) > keepBytes_) {
            tail_.remove(0, tail_.size() - qsizetype(keepBytes_));
            cut_ = true;
        }
    }
}

} // namespace velmo
