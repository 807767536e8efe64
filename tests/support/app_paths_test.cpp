/*
 * Checks that, with no bundle info registered, the support root lies under the per-process scratch
 * folder rather than the real data location. A root set by hand places the app folders beneath it,
 * and an empty one drops the override.
 */
#include "support/app_paths.h"
#include "support/bundle_info.h"

#include "common/qt_printers.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmo;

TEST(AppPathsTest, TestsNeverReachTheRealDataFolder)
{
    // Precondition: the scratch-folder fallback applies only when no bundle info is registered.
    ASSERT_FALSE(BundleInfo::isRegistered());
    const QString real = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    EXPECT_NE(AppPaths::applicationSupportRoot(), real);
    EXPECT_TRUE(AppPaths::applicationSupportRoot().startsWith(AppPaths::processScratchFolder()));

    QTemporaryDir dir;
    AppPaths::setApplicationSupportRoot(dir.path());
    EXPECT_EQ(AppPaths::velmoFolder(), dir.path() + "/Velmo Varovoz");
    EXPECT_EQ(AppPaths::orluneFolder(), dir.path() + "/Orlune");
    AppPaths::setApplicationSupportRoot({});
    EXPECT_NE(AppPaths::applicationSupportRoot(), dir.path());
}
