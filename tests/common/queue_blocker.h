#pragma once
// Holding a queue of writes, as a slow disk would, to see what the window does while its writes wait.

#include "support/serial_queue.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace velmo::test
{

// Holds a queue's worker until let go: every job queued after it waits, as behind a slow disk.
class QueueBlocker
{
  public:
    explicit QueueBlocker(SerialQueue& queue)
    {
        // The worker keeps its own share: it may still be waking inside wait() when this object is gone.
        queue.async([gate = gate_] {
            std::unique_lock lock(gate->mutex);
            gate->released.wait(lock, [&] { return gate->open; });
        });
    }
    ~QueueBlocker() { release(); }
    QueueBlocker(const QueueBlocker&) = delete;
    QueueBlocker& operator=(const QueueBlocker&) = delete;
    void release()
    {
        std::lock_guard lock(gate_->mutex);
        gate_->open = true;
        gate_->released.notify_all();
    }

  private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable released;
        bool open = false;
    };
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

} // namespace velmo::test
