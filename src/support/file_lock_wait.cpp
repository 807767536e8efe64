#include "support/file_lock_wait.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace velmo
{

namespace
{

// flock itself has no timeout, so this tries without blocking, a little less often the longer it takes.
// False at the deadline or on an error other than a lock held elsewhere.
bool lockFileBefore(int fd, std::chrono::steady_clock::time_point deadline)
{
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

} // namespace

int openLockedFile(const QString& path, std::chrono::steady_clock::time_point deadline)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (!lockFileBefore(fd, deadline)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace velmo
