#pragma once

// Plain C++ without Qt, so the decoding engine can share it.
#include <mutex>

namespace velmo
{

// A stop flag shared between long work on a worker thread and whoever may stop it; once set it stays set.
// One flag serves one request, and callers tell requests apart by the flag's identity.
class CancellationFlag
{
  public:
    CancellationFlag() = default;
    CancellationFlag(const CancellationFlag&) = delete;
    CancellationFlag& operator=(const CancellationFlag&) = delete;

    void cancel()
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }

    bool isCancelled() const
    {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }

  private:
    mutable std::mutex mutex_;
    bool cancelled_ = false;
};

} // namespace velmo
