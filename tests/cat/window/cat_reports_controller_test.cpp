#include "cat/window/cat_reports_controller.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmo::test
{
namespace
{

TEST(CATReports, SavesReportsAndBundlesWithTheirSentences)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CATWindowState state;
    CATReportsController reports(state, QStringLiteral("vTest"), {});

    ProbeAttempt attempt;
    attempt.startedAt = QDateTime::fromString("2025-03-04T05:06:07Z", Qt::ISODate);
    attempt.model = "G90";
    attempt.report = "Started (UTC): x";
    const QString path = dir.filePath(attempt.suggestedFilename());
    reports.saveReport(attempt, path);
    QCoreApplication::processEvents();
    EXPECT_EQ(state.reportSaveMessage, "Saved Velmo-CAT-G90-20250304-050607.txt.");
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), attempt.exportReport());

    const auto [bundle, name] = reports.prepareBundle();
    EXPECT_TRUE(name.startsWith("Velmo-CAT-Attempts-"));
    reports.saveBundle(bundle, dir.filePath("missing/" + name));
    QCoreApplication::processEvents();
    EXPECT_TRUE(state.reportSaveMessage.startsWith("Could not save reports: "));

    reports.clearHistory();
    EXPECT_EQ(state.reportSaveMessage, "");
}

} // namespace
} // namespace velmo::test
