#pragma once

#include <chrono>

namespace velmo
{

// Takes flock's exclusive lock on `fd` before `deadline`: flock itself has no timeout, so it tries without
// blocking, a little less often the longer it takes. False at the deadline or on an error other than a
// lock held elsewhere.
bool lockFileBefore(int fd, std::chrono::steady_clock::time_point deadline);

} // namespace velmo
