// Writes a window starts and that must not overtake one another, run off the window's thread.
#pragma once

#include "support/background.h"
#include "support/serial_queue.h"

#include <QString>
#include <utility>

namespace velmo
{

// The one queue of the process for `name` (a file's absolute path, or the name of a kind of write): made on
// first use and never destroyed, its jobs run one after another in the order they were queued. The process
// end waits for every write queued (BackgroundWork::waitForWrites), so a quit during a write ends after it; a
// read on a queue (AtProcessEnd::cutOff) is not waited for.
SerialQueue& fileWriteQueue(const QString& name);

// Blocks until every queue is idle: every job queued so far has run, reads included, and so has every job
// those queued on any queue meanwhile (a settings job that queues a write of another file, say).
void waitForFileWrites();

// The writes into files the operator chose (exports, backups, saved reports and pictures), one after
// another in the order they were asked, so a second save waits for the first instead of racing it.
inline SerialQueue& chosenFileQueue()
{
    return fileWriteQueue(QStringLiteral("chosen files"));
}

// Runs `work` on `queue`, then `deliver(result)` on the thread of `context`, in the queue's order; nothing is
// delivered when `context` is gone by then. The process end waits for it unless `atEnd` says it only reads.
template <typename Work, typename Deliver>
void runQueued(SerialQueue& queue, QObject* context, Work work, Deliver deliver,
               AtProcessEnd atEnd = AtProcessEnd::waitedFor)
{
    queue.async(detail::deliveredWork(context, std::move(work), std::move(deliver)), atEnd);
}

} // namespace velmo
