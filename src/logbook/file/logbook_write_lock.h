#pragma once

#include "logbook/contact/local_logbook_error.h"

#include <QString>
#include <chrono>
#include <memory>
#include <mutex>

namespace velmo
{

// One writer at a time for a logbook file: a mutex shared by every store of the file in this process,
// then an exclusive flock on "<file>.lock" beside it for other processes. Held for the lifetime of the
// object; released by the destructor (and by the kernel if the process dies). The mutex is waited for as
// long as it takes: a writer of this process always finishes. The flock's wait is bounded, counted from the
// mutex: a stopped copy of the program holding the lock must not hold every other window's saves for ever.
class LogbookWriteLock
{
  public:
    static constexpr std::chrono::milliseconds defaultWait{4'000};

    explicit LogbookWriteLock(const QString& filePath, std::chrono::milliseconds wait = defaultWait);
    ~LogbookWriteLock();
    LogbookWriteLock(const LogbookWriteLock&) = delete;
    LogbookWriteLock& operator=(const LogbookWriteLock&) = delete;

    // False when the lock file could not be made or the lock not taken in time; the caller must not write.
    bool held() const { return fd_ >= 0; }
    // Why it is not held: another process kept the lock (logbookBusy), the disk is full, or the folder or
    // the lock file cannot be made (writeFailed).
    LocalLogbookError refusal() const { return refusal_; }

    // Removes the temporary files of writes that never finished (the writer was killed); while the lock is
    // held no write of ours is under way.
    void removeStaleTemporaries() const;

    // At start, in two steps: the temporaries of writes of `filePath` in its folder, by their names alone (no
    // lock); then of those found, the ones killed writes left: all of them when the lock can be had at once
    // (no write of another process of ours is under way), else only those untouched for staleFileAge. It
    // never waits for the lock, and takes none when nothing was found. The second step runs on the file's
    // queue, behind this process's own writes.
    static QStringList temporariesOf(const QString& filePath);
    static void removeLeftoverTemporaries(const QString& filePath, const QStringList& found);

  private:
    QString filePath_;
    std::shared_ptr<std::mutex> processLock_;
    std::unique_lock<std::mutex> guard_;
    int fd_ = -1;
    LocalLogbookError refusal_ = LocalLogbookError::writeFailed;
};

} // namespace velmo
