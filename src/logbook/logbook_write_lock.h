#pragma once

#include <QString>
#include <memory>
#include <mutex>

namespace velmo
{

// One writer at a time for a logbook file: a mutex shared by every store of the file in this process,
// then an exclusive flock on "<file>.lock" beside it for other processes. Held for the lifetime of the
// object; released by the destructor (and by the kernel if the process dies).
class LogbookWriteLock
{
  public:
    explicit LogbookWriteLock(const QString& filePath);
    ~LogbookWriteLock();
    LogbookWriteLock(const LogbookWriteLock&) = delete;
    LogbookWriteLock& operator=(const LogbookWriteLock&) = delete;

    // False when the lock file could not be made or locked; the caller must not write.
    bool held() const { return fd_ >= 0; }

  private:
    std::shared_ptr<std::mutex> processLock_;
    std::unique_lock<std::mutex> guard_;
    int fd_ = -1;
};

} // namespace velmo
