#pragma once
// Holding a queue of writes, as a slow disk would, to see what the window does while its writes wait.

#include "support/serial_queue.h"

#include <condition_variable>
#include <mutex>

namespace velmo::test
{

// Holds a queue's worker until let go: every job queued after it waits, as behind a slow disk.
class QueueBlocker
{
  public:
    explicit QueueBlocker(SerialQueue& queue)
    {
        queue.async([this] {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return open_; });
        });
    }
    ~QueueBlocker() { release(); }
    QueueBlocker(const QueueBlocker&) = delete;
    QueueBlocker& operator=(const QueueBlocker&) = delete;
    void release()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        released_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
};

} // namespace velmo::test
