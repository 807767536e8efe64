/*
 * Builds the application object over a temporary support root with a registered bundle, flushes
 * the shared diagnostics, then checks that the Logs folder for the app ID holds exactly one
 * operations-channel file with a single application-start record carrying the bundle's name and
 * build.
 */
#include "app/ui/reruv_iveveda_app.h"
#include "family/orlune_diagnostics.h"
#include "support/app_paths.h"
#include "support/bundle_info.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

TEST(ApplicationStart, WritesTheStartRecordOnTheOperationsChannel)
{
    QTemporaryDir dir;
    // Logs land under the temporary folder; the root is cleared again once the app has run.
    AppPaths::setApplicationSupportRoot(dir.path());
    BundleInfo bundle;
    bundle.identifier = QString::fromLatin1(OrluneFamily::velmoBundleID);
    bundle.displayName = "Velmo Varovoz";
    bundle.version = "0.1.0";
    bundle.build = "7";
    BundleInfo::registerMain(bundle);
    UserDefaults defaults(dir.filePath("defaults.ini"));

    ReruvIvevedaApp app(defaults);
    // Flushed so the record is on disk before the folder is walked.
    OrluneDiagnostics::shared().flush();
    // Undone so later tests in this process see no registered bundle.
    BundleInfo::clearMain();
    AppPaths::setApplicationSupportRoot({});

    QStringList files;
    QDirIterator walk(dir.path() + "/Orlune/Logs/velmo-utility", {"*.jsonl"}, QDir::Files,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        files.append(walk.next());
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(OrluneDiagnostics::shared().runID() + "-operations-0000.jsonl"));
    QFile file(files[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // One record plus its line feed splits into two parts, the second empty.
    ASSERT_EQ(lines.size(), 2); // one record and the final line feed
    const QJsonObject record = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(record["event"].toString(), "application-start");
    EXPECT_EQ(record["message"].toString(), "Velmo Varovoz started");
    EXPECT_EQ(record["channel"].toString(), "operations");
    EXPECT_EQ(record["appID"].toString(), "velmo-utility");
    EXPECT_EQ(record["appBuild"].toString(), "7");
}

} // namespace
