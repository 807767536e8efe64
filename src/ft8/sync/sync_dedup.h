#pragma once

// Ranking and de-duplication of accepted candidates, shared by the searches and their file entries.

#include "ft8/sync/sync_result.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace velmo
{

// Sorts stably by rank, then keeps a candidate unless a kept one lies within both windows (inclusive);
// the walk stops once `maximum` are kept.
template <typename Result>
std::vector<Result> rankAndDeduplicate(std::vector<Result> results, double secondsWindow, double hzWindow,
                                       std::size_t maximum)
{
    std::stable_sort(results.begin(), results.end(), ranksBefore<Result>);
    std::vector<Result> kept;
    for (const Result& r : results) {
        if (kept.size() >= maximum)
            break;
        const bool duplicate = std::any_of(kept.begin(), kept.end(), [&](const Result& k) {
            return std::abs(k.startSeconds - r.startSeconds) <= secondsWindow &&
                   std::abs(k.baseFrequencyHz - r.baseFrequencyHz) <= hzWindow;
        });
        if (!duplicate)
            kept.push_back(r);
    }
    return kept;
}

} // namespace velmo
