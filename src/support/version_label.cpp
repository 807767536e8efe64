/*
 * Builds the version label from the main BundleInfo, putting "?" for a version or build that is
 * absent or unregistered.
 */
#include "support/version_label.h"

#include "support/bundle_info.h"

namespace velmo
{

QString versionLabel()
{
    const auto info = BundleInfo::main();
    const QString version = info && info->version ? *info->version : QStringLiteral("?");
    const QString build = info && info->build ? *info->build : QStringLiteral("?");
    return QStringLiteral("v") + version + QStringLiteral("  \u00b7  Build ") + build;
}

} // namespace velmo
