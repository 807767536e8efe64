#pragma once

#include <algorithm>
#include <cmath>

namespace velmo
{

inline constexpr double floorDBFS = -120.0;

// 20 log10 of an amplitude or RMS (full scale 1.0), floored; silence reads as the floor.
inline double levelDBFS(double amplitude)
{
    return amplitude > 0 ? std::max(20.0 * std::log10(amplitude), floorDBFS) : floorDBFS;
}

} // namespace velmo
