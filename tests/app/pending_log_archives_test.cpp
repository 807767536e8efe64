// The log archives being built are listed in the settings file every running copy shares: an archive one
// copy lists is never dropped by another copy listing or forgetting its own at the same time.
#include "family/log_export.h"

#include "common/settings_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

QStringList listed(const QString& ini)
{
    QStringList paths;
    const QByteArray json = UserDefaults(ini).json(LogExport::pendingArchivesKey).value_or("");
    for (const QJsonValue& value : QJsonDocument::fromJson(json).array())
        paths.append(value.toString());
    return paths;
}

QString archive(const QTemporaryDir& dir, const QString& prefix, int i)
{
    return dir.filePath(prefix) + '-' + QString::number(i) + ".zip";
}

TEST(PendingLogArchives, TwoProcessesListingAndForgettingAtOnceKeepEachOthersArchives)
{
    constexpr int count = 120;
    QTemporaryDir dir;
    const QString ini = dir.filePath("defaults.ini");
    UserDefaults defaults(ini);

    QProcess child;
    test::startSettingsWriter(child, ini, {"archives", dir.filePath("child"), QString::number(count)});
    ASSERT_TRUE(child.waitForStarted());
    for (int i = 0; i < count; ++i)
        LogExport::rememberArchive(defaults, archive(dir, "parent", i));
    ASSERT_EQ(test::finishSettingsWriter(child), 0);
    QStringList paths = listed(ini);
    EXPECT_EQ(paths.size(), 2 * count);
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(paths.contains(archive(dir, "parent", i))) << i;
        EXPECT_TRUE(paths.contains(archive(dir, "child", i))) << i;
    }

    // This copy's exports end while the other starts more.
    test::startSettingsWriter(child, ini, {"archives", dir.filePath("later"), QString::number(count)});
    ASSERT_TRUE(child.waitForStarted());
    for (int i = 0; i < count; ++i)
        LogExport::forgetArchive(defaults, archive(dir, "parent", i));
    ASSERT_EQ(test::finishSettingsWriter(child), 0);
    paths = listed(ini);
    EXPECT_EQ(paths.size(), 2 * count);
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(paths.contains(archive(dir, "child", i))) << i;
        EXPECT_TRUE(paths.contains(archive(dir, "later", i))) << i;
    }
}

} // namespace
