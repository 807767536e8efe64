/*
 * Keeps the registered BundleInfo in one static optional behind a mutex; registering, clearing and
 * reading each take the lock, and main() returns a copy.
 */
#include "support/bundle_info.h"

#include <mutex>

namespace velmo
{

namespace
{
std::mutex bundleMutex;
std::optional<BundleInfo>& registered()
{
    static std::optional<BundleInfo> info;
    return info;
}
} // namespace

void BundleInfo::registerMain(const BundleInfo& info)
{
    std::lock_guard lock(bundleMutex);
    registered() = info;
}

void BundleInfo::clearMain()
{
    std::lock_guard lock(bundleMutex);
    registered().reset();
}

std::optional<BundleInfo> BundleInfo::main()
{
    std::lock_guard lock(bundleMutex);
    return registered();
}

} // namespace velmo
