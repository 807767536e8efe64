/*
 * Picks the row that takes the focus when an item leaves a list: the nearest one that stays, or
 * else the row now in its place.
 */
#include "support/ui/nearest_survivor.h"

#include <algorithm>

namespace velmo
{

qsizetype nearestSurvivor(qsizetype leaving, qsizetype count, const std::function<bool(qsizetype)>& stays)
{
    for (qsizetype step = 1; step < count; ++step) {
        // For leaving 3 the indexes tried are 4, 2, 5, 1 and so on, skipping any outside 0 to
        // count-1.
        for (const qsizetype i : {leaving + step, leaving - step})
            if (i >= 0 && i < count && stays(i))
                return i;
    }
    return -1;
}

qsizetype rowInPlaceOf(qsizetype leaving, qsizetype count)
{
    return count > 0 ? std::clamp<qsizetype>(leaving, 0, count - 1) : -1;
}

} // namespace velmo
