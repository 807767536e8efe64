#include "support/file_lock_wait.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace velmo;

namespace
{

// A lock file is a record its holder writes: one that is a second name (a hard link) of another file is
// refused like a link, so the logbook's lock and the settings lock never have another file written.
TEST(LockFileOpen, ASecondNameOfAnotherFileIsRefusedAndThatFileLeftAlone)
{
    QTemporaryDir dir;
    const QString other = dir.filePath("operator-notes.txt");
    const QString lock = dir.filePath("logbook.json.lock");
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the operator's own file\n");
    }
    ASSERT_EQ(::link(QFile::encodeName(other).constData(), QFile::encodeName(lock).constData()), 0);
    const auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    bool heldElsewhere = true;
    EXPECT_EQ(openLockedFile(lock, soon, &heldElsewhere), -1);
    EXPECT_FALSE(heldElsewhere);
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the operator's own file\n");

    // With its one name again, the same file is a lock like any other.
    ASSERT_TRUE(QFile::remove(other));
    const int fd = openLockedFile(lock, soon);
    EXPECT_GE(fd, 0);
    if (fd >= 0)
        ::close(fd);
}

} // namespace
