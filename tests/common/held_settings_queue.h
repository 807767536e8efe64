#pragma once
// Keeps the settings queue busy until released, so a settings action's write stays under way for as long
// as a test needs (the write queued behind it has not run).

#include "support/settings_writes.h"

#include <memory>
#include <semaphore>

namespace velmo::test
{

class HeldSettingsQueue
{
  public:
    HeldSettingsQueue()
    {
        // The queue keeps its own share: it may still be inside acquire() when this object is gone.
        settingsWriteQueue().async([held = release_] { held->acquire(); });
    }
    ~HeldSettingsQueue() { release(); }
    HeldSettingsQueue(const HeldSettingsQueue&) = delete;
    HeldSettingsQueue& operator=(const HeldSettingsQueue&) = delete;

    void release()
    {
        if (!released_)
            release_->release();
        released_ = true;
    }

  private:
    std::shared_ptr<std::binary_semaphore> release_ = std::make_shared<std::binary_semaphore>(0);
    bool released_ = false;
};

} // namespace velmo::test
