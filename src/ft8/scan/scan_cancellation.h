#pragma once

#include <mutex>

namespace velmo
{

// A stop flag shared between a scan and whoever may stop it; once set it stays set. One token serves one
// scan request, and callers tell requests apart by the token's identity.
class ScanCancellation
{
  public:
    ScanCancellation() = default;
    ScanCancellation(const ScanCancellation&) = delete;
    ScanCancellation& operator=(const ScanCancellation&) = delete;

    void cancel()
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    bool isCancelled() const
    {
        std::lock_guard lock(mutex_);
        return stopped_;
    }

  private:
    mutable std::mutex mutex_;
    bool stopped_ = false;
};

// Separate types so an FT8 token can never be handed to an FT4 scan.
class FT8ScanCancellation final : public ScanCancellation
{
};
class FT4ScanCancellation final : public ScanCancellation
{
};

} // namespace velmo
