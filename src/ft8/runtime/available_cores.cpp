/*
 * Counts the cores from the scheduler's affinity mask on Linux. Elsewhere, or if that call fails,
 * it uses hardware_concurrency, and the result is never below 1.
 */
#include "ft8/runtime/available_cores.h"

#include <algorithm>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace velmo
{

std::size_t availableCores()
{
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace velmo
