// The log archives being built are listed in the settings file every running copy shares: an archive one
// copy lists is never dropped by another copy listing or forgetting its own at the same time.
#include "family/log_export.h"

#include "common/settings_writer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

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

// The start's sweep keeps an archive listed while its export is under way, though zip has not made the file
// yet (it writes under a name of its own and renames at the very end), and once no process builds it removes
// the file, however young, and forgets it.
TEST(PendingLogArchives, TheStartKeepsAnArchiveStillBeingBuiltAndRemovesOneNoProcessBuilds)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.ini"));
    const QString building = LogExport::temporaryArchivePath(dir.filePath("Orlune-Logs.zip"));
    auto lock = std::make_unique<LogExport::ArchiveLock>(building);
    LogExport::rememberArchive(defaults, building);
    EXPECT_EQ(LogExport::removeLeftoverArchives(defaults), 0);
    EXPECT_EQ(LogExport::pendingArchives(defaults), QStringList{building});

    // zip renamed its file into place, then the export was killed: its lock's file stays, held by no one.
    lock.reset();
    for (const QString& left : {building, LogExport::archiveLockPath(building)}) {
        QFile made(left);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(LogExport::removeLeftoverArchives(defaults), 1);
    EXPECT_FALSE(QFile::exists(building));
    EXPECT_TRUE(LogExport::pendingArchives(defaults).isEmpty());
    EXPECT_FALSE(QFile::exists(LogExport::archiveLockPath(building)));
}

} // namespace
