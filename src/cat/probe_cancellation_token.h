#pragma once

#include <mutex>

namespace velmo
{

// Stop flag shared between the main thread and a running probe; once cancelled it stays cancelled.
class ProbeCancellationToken
{
  public:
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
