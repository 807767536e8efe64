// Where the focus goes when the item it was on leaves a list that keeps one row per item (the DX spots, the
// decoded messages): to the same action of the nearest item that stays, below first, then above, further
// out step by step, so a key pressed next acts on a neighbour of the item the operator was on.
#pragma once

#include <QtGlobal>
#include <functional>

namespace velmo
{

// Of `count` items in screen order, the index of the one nearest to `leaving` for which `stays` holds:
// below first, then above, one step further out each round; -1 when none stays.
qsizetype nearestSurvivor(qsizetype leaving, qsizetype count, const std::function<bool(qsizetype)>& stays);

// Where no item stays: the row now in the leaving one's place among `count` new rows (the last when it
// was further down); -1 when there are none.
qsizetype rowInPlaceOf(qsizetype leaving, qsizetype count);

} // namespace velmo
