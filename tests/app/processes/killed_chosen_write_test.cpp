// A save into a folder the operator chose, killed while its temporary waits on a slow disk: the next start's
// sweep removes that temporary, though no write goes into that folder again, and leaves a write under way
// there alone.
#include "common/settings_writer.h"
#include "common/wait_until.h"
#include "support/durable_files.h"
#include "support/stale_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace velmo::killed_chosen_write_test
{
namespace
{

QStringList temporariesIn(const QString& folder)
{
    return filesNamed(folder, DurableFiles::anyTemporaryNames());
}

TEST(KilledChosenWrite, TheNextStartRemovesWhatAKilledSaveLeftAndNotAWriteUnderWay)
{
    QTemporaryDir dir;
    const QString notes = dir.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(notes));
    // The notes go to the temporary folder, the child's and this process's alike.
    const QByteArray systemTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(notes));
    const struct {
        const char* name;
        bool killed;
    } saves[] = {{"killed", true}, {"under way", false}};
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        const QString chosen = dir.filePath(save.name);
        ASSERT_TRUE(QDir().mkpath(chosen));
        auto& writer = *writers.emplace_back(std::make_unique<QProcess>());
        // Each sync waits far longer than the test: the temporary stays until the writer ends.
        test::startSettingsWriter(writer, dir.filePath("defaults.ini"),
                                  {"write-chosen", chosen + "/report.adi", "contacts"}, 600'000);
        ASSERT_TRUE(writer.waitForStarted());
        ASSERT_TRUE(test::waitUntil([&] { return temporariesIn(chosen).size() == 1; }));
        if (save.killed) {
            writer.kill();
            ASSERT_TRUE(writer.waitForFinished());
        }
    }

    DurableFiles::removeChosenWriteLeftovers(DurableFiles::chosenWriteLeftovers());
    EXPECT_TRUE(temporariesIn(dir.filePath("killed")).isEmpty());
    EXPECT_EQ(temporariesIn(dir.filePath("under way")).size(), 1);
    for (auto& writer : writers) {
        writer->kill();
        writer->waitForFinished();
    }
    if (systemTemporary.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", systemTemporary);
}

} // namespace
} // namespace velmo::killed_chosen_write_test
