// The start's removal of this application's own stale temporaries, off the window's thread and in turn with
// the writes that make such files.
#pragma once

#include "support/serial_queue.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace velmo
{

// One folder's sweep in two steps: `list` reads the folder's names and answers the candidates (it never waits
// for a lock); `remove` takes those still stale away, on `queue`, the queue of the writes that make such
// files, so it never takes a temporary one of them is filling. With no `queue` (no queue of ours writes
// there) it runs where the listing ran.
struct StaleFileSweep {
    std::function<QStringList()> list;
    std::function<void(const QStringList&)> remove;
    SerialQueue* queue = nullptr;
};

// Lists each sweep's folder on a thread of its own that nothing waits for: a slow or hung folder holds back
// no window, no write and no quit. What a listing found is queued for removal behind the writes asked before
// it; nothing is queued when nothing was found. `finished` (for tests) runs once every sweep has ended, on
// the thread of the last.
void startStaleFileSweeps(std::vector<StaleFileSweep> sweeps, std::function<void()> finished = {});

// From now on no sweep lists or removes anything more (a quit: the process end waits for the queues, and a
// removal stays for the next start). A termination signal stops them too.
void stopStaleFileSweeps();

} // namespace velmo
