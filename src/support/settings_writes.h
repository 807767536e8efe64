// Settings writes asked from a window, run off the window's thread.
#pragma once

#include "support/file_write_queues.h"
#include "support/serial_queue.h"

#include <utility>

namespace velmo
{

// The one queue every settings action of the process writes through: writes run one after another in the
// order they were asked, so a later action never overtakes an earlier one, and the window never waits on
// the disk or on another process's lock. It is one of the file write queues, so the process end
// (waitForFileWrites) waits for what is queued on it.
SerialQueue& settingsWriteQueue();

// Runs `work` (a store's write) on the settings queue, then `deliver(result)` on the thread of `context`;
// nothing is delivered when `context` is gone by then.
template <typename Work, typename Deliver>
void writeSettingsInBackground(QObject* context, Work work, Deliver deliver)
{
    runQueued(settingsWriteQueue(), context, std::move(work), std::move(deliver));
}

} // namespace velmo
