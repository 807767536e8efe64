#include "support/durable_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace velmo;

namespace
{

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(DurableFiles, AtomicWriteReplacesWholeAndLeavesNothingBeside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.json");
    ASSERT_EQ(DurableFiles::writeAtomically(path, "old"), std::nullopt);
    ASSERT_EQ(DurableFiles::writeAtomically(path, "new", 0600, true), std::nullopt);
    EXPECT_EQ(fileContents(path), "new");
    struct stat status {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"report.json"});

    // A folder that is not there: the old file elsewhere is untouched and the error is told.
    EXPECT_TRUE(DurableFiles::writeAtomically(dir.filePath("missing/report.json"), "x").has_value());
    EXPECT_EQ(fileContents(path), "new");
}

TEST(DurableFiles, MoveIntoPlaceReplacesTheDestination)
{
    QTemporaryDir dir;
    const QString building = dir.filePath(".building.zip");
    const QString destination = dir.filePath("Logs.zip");
    ASSERT_EQ(DurableFiles::writeAtomically(building, "archive"), std::nullopt);
    ASSERT_EQ(DurableFiles::writeAtomically(destination, "older"), std::nullopt);
    EXPECT_EQ(DurableFiles::moveIntoPlace(building, destination), std::nullopt);
    EXPECT_EQ(fileContents(destination), "archive");
    EXPECT_FALSE(QFile::exists(building));
    EXPECT_TRUE(DurableFiles::moveIntoPlace(building, destination).has_value());
    EXPECT_EQ(fileContents(destination), "archive");
}

} // namespace
