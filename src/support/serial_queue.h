#pragma once

#include "support/background_work.h"

#include <QString>
#include <QThreadPool>
#include <atomic>
#include <functional>

namespace velmo
{

// A private queue that runs its jobs one after another, in submission order, on one worker thread.
// The destructor waits for the queued jobs.
class SerialQueue
{
  public:
    explicit SerialQueue(const QString& label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& label() const { return label_; }
    // Queues `job`; the process end waits for it unless it is only a read (`atEnd`).
    void async(std::function<void()> job, AtProcessEnd atEnd = AtProcessEnd::waitedFor);
    // Jobs queued since the queue was made: a waiter that saw the same count before and after its wait
    // knows nothing was queued meanwhile.
    quint64 queuedSoFar() const { return queued_.load(); }
    // Blocks until every job queued so far has run.
    void waitForDone();

  private:
    QString label_;
    std::atomic<quint64> queued_ = 0;
    QThreadPool pool_;
};

} // namespace velmo
