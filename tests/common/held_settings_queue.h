#pragma once
// Keeps the settings queue busy until released, so a settings action's write stays under way for as long
// as a test needs (the write queued behind it has not run).

#include "support/settings_writes.h"

#include <semaphore>

namespace velmo::test
{

class HeldSettingsQueue
{
  public:
    HeldSettingsQueue()
    {
        settingsWriteQueue().async([this] { release_.acquire(); });
    }
    ~HeldSettingsQueue() { release(); }
    HeldSettingsQueue(const HeldSettingsQueue&) = delete;
    HeldSettingsQueue& operator=(const HeldSettingsQueue&) = delete;

    void release()
    {
        if (!released_)
            release_.release();
        released_ = true;
    }

  private:
    std::binary_semaphore release_{0};
    bool released_ = false;
};

} // namespace velmo::test
