// The lock every process takes around a read-modify-write of the settings file.
#pragma once

#include <QString>
#include <chrono>
#include <optional>
#include <sys/stat.h>

namespace velmo
{

// An exclusive flock on "<file>.write-lock" beside the settings file, taken with a bounded wait. When it
// cannot be had (no folder, a writer that hangs) the holder goes on without it: the write is still judged
// by whether it reached the file.
class SettingsFileLock
{
  public:
    SettingsFileLock(const QString& settingsPath, std::chrono::milliseconds wait);
    ~SettingsFileLock();
    SettingsFileLock(const SettingsFileLock&) = delete;
    SettingsFileLock& operator=(const SettingsFileLock&) = delete;

    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// The file's modification time as the settings reader compares it (whole milliseconds); absent when the
// file is missing.
std::optional<qint64> modifiedMilliseconds(const QString& path);

// Readers notice a changed file by its size and modification time in milliseconds, and the file system's
// clock moves in coarser steps: a write of the same size within one step would go unseen. Every writer
// (under the lock) therefore moves the time past the one it replaced.
void keepModificationTimeRising(const QString& path, std::optional<qint64> replacedMilliseconds);

} // namespace velmo
