#pragma once

#include <cstddef>

namespace velmo
{

// The processor cores this process may run on (its affinity, as `taskset` sets it), at least 1.
std::size_t availableCores();

} // namespace velmo
