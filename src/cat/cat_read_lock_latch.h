// The CAT read lock as this run knows it, beside what the settings file says.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

namespace velmo
{

class UserDefaults;

// Once this run has known the lock (read from the file, or set by this run before its write ended) it holds
// until the application quits, whatever the file reads as meanwhile: another program's rewrite may show it
// empty or gone. One latch per user-defaults object and file, shared by every store and window over it.
// Safe to use from any thread.
class CATReadLockLatch
{
  public:
    static std::shared_ptr<CATReadLockLatch> of(UserDefaults& defaults);

    bool locked() const;
    // Answers whether it was not locked before.
    bool lock();
    // The stored incident last seen with the lock, kept for when the file reads without it.
    std::optional<QByteArray> incident() const;
    void keepIncident(const QByteArray& data);

  private:
    mutable std::mutex mutex_;
    bool locked_ = false;
    std::optional<QByteArray> incident_;
};

} // namespace velmo
