// The lock every process takes around a read-modify-write of the settings file.
#pragma once

#include "support/settings_file_reading.h"

#include <QString>
#include <chrono>
#include <optional>

namespace velmo
{

// An exclusive flock on "<file>.write-lock" beside the settings file (its folder made first), taken before
// `deadline`; the lock file is opened never through a link and only as a regular file with one name (no
// hard link), since the holder writes its record into it. Nothing may write the settings file without it:
// when it is not held (another holder kept it past the deadline, or the lock file cannot be made or is no
// regular file) the write is refused.
class SettingsFileLock
{
  public:
    SettingsFileLock(const QString& settingsPath, std::chrono::steady_clock::time_point deadline);
    ~SettingsFileLock();
    SettingsFileLock(const SettingsFileLock&) = delete;
    SettingsFileLock& operator=(const SettingsFileLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Not held because another holder kept it past the deadline: a write of the file is under way.
    bool heldElsewhere() const { return heldElsewhere_; }
    // Not held because the lock file there is a link, no regular file, a second name of another file, or
    // one this process may not open for writing: the record, not the settings file, is what stops a write.
    bool recordUnusable() const { return recordUnusable_; }
    // The file this program's writer last put in place (any process), so it need not wait to go quiet.
    std::optional<SettingsFileIdentity> lastWrite() const;
    // Records the file just put in place, while the lock is held.
    void recordWrite(const SettingsFileIdentity& written) const;

  private:
    int fd_ = -1;
    bool heldElsewhere_ = false;
    bool recordUnusable_ = false;
};

// SettingsFileLock::lastWrite as a reader without the lock sees it: absent when there is no record, or one
// caught half written (then the file waits to go quiet, the safe side).
std::optional<SettingsFileIdentity> lastOwnWrite(const QString& settingsPath);

// The file's modification time in whole milliseconds; absent when the file is missing.
std::optional<qint64> modifiedMilliseconds(const QString& path);

// Readers of older builds notice a changed file by its size and modification time in milliseconds, and the
// file system's clock moves in coarser steps: a write of the same size within one step would go unseen.
// Every writer (under the lock) therefore moves the time past the one it replaced. Answers the file's
// identity as it is then.
std::optional<SettingsFileIdentity> keepModificationTimeRising(const QString& path,
                                                               std::optional<qint64> replacedMilliseconds);

} // namespace velmo
