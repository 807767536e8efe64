/*
 * Keeps one shared CATReadLockLatch per pair of user-defaults object and file path, in a
 * process-wide map behind its own mutex; each latch then guards its flag and incident behind a
 * second mutex. of() finds or creates the latch and, on the first entry for a defaults object,
 * ties that object's destruction to removing all its entries. A latch's flag only ever goes from
 * false to true.
 */
#include "cat/cat_read_lock_latch.h"

#include "support/user_defaults.h"

#include <algorithm>
#include <map>
#include <utility>

namespace velmo
{

namespace
{

struct LatchKey {
    const UserDefaults* defaults;
    QString file;
    bool operator<(const LatchKey& other) const
    {
        // Orders by address, then by path, so one defaults object read over two different files
        // gets two separate latches.
        return std::pair(defaults, file) < std::pair(other.defaults, other.file);
    }
};

std::mutex& latchesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<LatchKey, std::shared_ptr<CATReadLockLatch>>& latches()
{
    static std::map<LatchKey, std::shared_ptr<CATReadLockLatch>> map;
    return map;
}

} // namespace

std::shared_ptr<CATReadLockLatch> CATReadLockLatch::of(UserDefaults& defaults)
{
    const LatchKey key{&defaults, defaults.filePath()};
    const std::lock_guard lock(latchesMutex());
    auto found = latches().find(key);
    if (found != latches().end())
        return found->second;
    // A later object at the same address is another one: the latches of this one go with it.
    const bool first = std::none_of(latches().begin(), latches().end(),
                                    [&](const auto& entry) { return entry.first.defaults == &defaults; });
    if (first) {
        // The address is captured only as a key and is never dereferenced by the handler.
        QObject::connect(&defaults, &QObject::destroyed, [gone = &defaults] {
            const std::lock_guard lock(latchesMutex());
            std::erase_if(latches(), [&](const auto& entry) { return entry.first.defaults == gone; });
        });
    }
    // Reached only when the key is absent, so emplace always inserts; later callers with the same
    // key get this same pointer.
    return latches().emplace(key, std::make_shared<CATReadLockLatch>()).first->second;
}

bool CATReadLockLatch::locked() const
{
    const std::lock_guard lock(mutex_);
    return locked_;
}

bool CATReadLockLatch::lock()
{
    const std::lock_guard lock(mutex_);
    // std::exchange returns the old flag: the first call answers true, every later call false,
    // which callers use to emit one change only.
    return !std::exchange(locked_, true);
}

std::optional<QByteArray> CATReadLockLatch::incident() const
{
    const std::lock_guard lock(mutex_);
    return incident_;
}

void CATReadLockLatch::keepIncident(const QByteArray& data)
{
    const std::lock_guard lock(mutex_);
    // Replaces any earlier copy.
    incident_ = data;
}

} // namespace velmo
