#pragma once

#include <QString>

#include <chrono>

namespace velmo
{

// Takes flock's exclusive lock on `fd` before `deadline`: flock itself has no timeout, so it tries without
// blocking, a little less often the longer it takes. False at the deadline or on an error other than a
// lock held elsewhere.
bool lockFileBefore(int fd, std::chrono::steady_clock::time_point deadline);

// Opens the lock file `path` (made 0600 when missing) and takes its lock before `deadline`: the open
// descriptor, to be closed to let go, or -1 when it cannot be opened or the deadline passed.
int openLockedFile(const QString& path, std::chrono::steady_clock::time_point deadline);

} // namespace velmo
