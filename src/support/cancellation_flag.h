#pragma once

// Plain C++ without Qt, so the decoding engine can share it.
#include <atomic>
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
        if (everyCancelled().load(std::memory_order_relaxed))
            return true;
        std::lock_guard lock(mutex_);
        return cancelled_;
    }

    // The process end (beginProcessEnd): every flag, made before or after, reads as set from now on, so every
    // computation stops at its next look, whether or not its owner is gone yet.
    static void cancelEvery() { everyCancelled().store(true); }
    static bool everyCancelledNow() { return everyCancelled().load(std::memory_order_relaxed); }

  private:
    static std::atomic<bool>& everyCancelled()
    {
        static std::atomic<bool> cancelled{false};
        return cancelled;
    }

    mutable std::mutex mutex_;
    bool cancelled_ = false;
};

} // namespace velmo
