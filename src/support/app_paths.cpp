/*
 * Resolves where files live: a root set through setApplicationSupportRoot wins, then a temporary
 * per-process folder when no BundleInfo is registered, then the generic writable data location;
 * the override is read and written under pathsMutex.
 */
#include "support/app_paths.h"

#include "support/bundle_info.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <mutex>

namespace velmo::AppPaths
{

namespace
{
std::mutex pathsMutex;
QString& overrideRoot()
{
    static QString root;
    return root;
}
} // namespace

QString processScratchFolder()
{
    static std::once_flag once;
    static std::unique_ptr<QTemporaryDir> dir;
    // call_once makes the folder once however many threads ask; QTemporaryDir replaces XXXXXX with
    // a unique suffix.
    std::call_once(once,
                   [] { dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/velmo-dev-XXXXXX"); });
    return dir->path();
}

QString applicationSupportRoot()
{
    {
        std::lock_guard lock(pathsMutex);
        if (!overrideRoot().isEmpty())
            return overrideRoot();
    }
    if (!BundleInfo::isRegistered())
        return processScratchFolder() + "/Application Support";
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

void setApplicationSupportRoot(const QString& path)
{
    std::lock_guard lock(pathsMutex);
    overrideRoot() = path;
}

QString velmoFolder()
{
    return applicationSupportRoot() + "/Velmo Varovoz";
}

QString orluneFolder()
{
    return applicationSupportRoot() + "/Orlune";
}

} // namespace velmo::AppPaths
