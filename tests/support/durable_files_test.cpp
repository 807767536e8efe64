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

unsigned permissions(const QString& path)
{
    struct stat status {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Whatever the umask, every folder made is its owner's alone; a folder already there is kept as it is unless
// the caller asks for it to be restricted too.
TEST(DurableFiles, PrivateFoldersAreTheOwnersAlone)
{
    QTemporaryDir dir;
    const mode_t umask = ::umask(0);
    const QString deep = dir.filePath("a/b/c");
    EXPECT_EQ(DurableFiles::makePrivateFolder(deep), std::nullopt);
    for (const char* folder : {"a", "a/b", "a/b/c"})
        EXPECT_EQ(permissions(dir.filePath(folder)), 0700u) << folder;

    const QString open = dir.filePath("open");
    ASSERT_EQ(::mkdir(QFile::encodeName(open).constData(), 0755), 0);
    EXPECT_EQ(DurableFiles::makePrivateFolder(open), std::nullopt);
    EXPECT_EQ(permissions(open), 0755u);
    EXPECT_EQ(DurableFiles::makePrivateFolder(open, DurableFiles::ExistingFolder::restrictToOwner),
              std::nullopt);
    EXPECT_EQ(permissions(open), 0700u);
    ::umask(umask);

    // A file where a folder should be: the failure names it.
    ASSERT_EQ(DurableFiles::writePrivately(dir.filePath("file"), "x"), std::nullopt);
    EXPECT_EQ(permissions(dir.filePath("file")), 0600u);
    for (const auto existing :
         {DurableFiles::ExistingFolder::keep, DurableFiles::ExistingFolder::restrictToOwner}) {
        for (const char* folder : {"file", "file/inside"}) {
            const auto failure = DurableFiles::makePrivateFolder(dir.filePath(folder), existing);
            ASSERT_TRUE(failure.has_value()) << folder;
            EXPECT_EQ(failure->folder, dir.filePath("file")) << folder;
            EXPECT_FALSE(failure->error.isEmpty()) << folder;
        }
    }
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
