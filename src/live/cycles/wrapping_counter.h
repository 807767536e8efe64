#pragma once

#include <cstdint>

namespace velmo
{

// Counters of live receive grow by `step` and wrap past their largest value; the sum is taken unsigned,
// since signed overflow is undefined.
constexpr std::int64_t wrappingAdd(std::int64_t value, std::int64_t step = 1)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(value) + static_cast<std::uint64_t>(step));
}

} // namespace velmo
