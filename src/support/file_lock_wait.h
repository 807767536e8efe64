#pragma once

#include <QString>

#include <chrono>

struct stat;

namespace velmo
{

// A regular file with no second name: a hard link would have another file written through it.
bool fileOfItsOwn(const struct stat& status);

// Opens the lock file `path` (made 0600 when missing; never through a link, and only a regular file with no
// second name, since a hard link would have another file written) and
// takes flock's exclusive lock before `deadline`: the open descriptor, to be closed to let go, or -1 when it
// cannot be opened or the deadline passed. `heldElsewhere` tells the second: another holder kept it.
int openLockedFile(const QString& path, std::chrono::steady_clock::time_point deadline,
                   bool* heldElsewhere = nullptr);

} // namespace velmo
