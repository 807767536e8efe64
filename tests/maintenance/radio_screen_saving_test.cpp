/*
 * Checks that saving a PNG onto a full disk fails with the file system's reason and leaves the
 * earlier file's bytes untouched, both for a picture smaller and for one larger than a buffered
 * writer's buffer. Each size gets a fresh disk, and a successful save first shows that leftovers
 * of a killed write in the chosen folder are removed.
 */
#include "common/killed_write.h"
#include "maintenance/screen/radio_screen_window.h"
#include "support/full_file_system.h"
#include "support/isolated_text.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

TEST(RadioScreenSaving, AFullDiskFailsTheSaveWithTheReasonAndLeavesTheEarlierPicture)
{
    // A small picture fits the write buffer of a buffered writer; a large one does not.
    for (const int size : {12'000, 200'000}) {
        test::FullFileSystem disk;
        ASSERT_TRUE(disk.put("X6100-screen.png", "earlier picture"));
        // The leftover of an interrupted write is placed in the folder the next save targets, so
        // the first, successful save can be seen to remove it.
        const QString killed = test::leaveKilledWrite(QFileInfo(disk.path("small.png")).path());
        EXPECT_EQ(RadioScreenSaving::writePNG(QByteArray(300, 'p'), disk.path("small.png")),
                  "Saved " + isolatedText(u"small.png") + ".");
        EXPECT_FALSE(QFile::exists(killed)); // the chosen folder swept
        disk.fill();
        // With the disk filled, the save fails, and the old X6100-screen.png must survive rather
        // than be truncated.
        const QString sentence =
            RadioScreenSaving::writePNG(QByteArray(size, 'p'), disk.path("X6100-screen.png"));
        disk.release();
        EXPECT_EQ(sentence, "Could not save PNG: " + disk.cause()) << size;
        QFile file(disk.path("X6100-screen.png"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "earlier picture") << size;
    }
}

} // namespace
} // namespace velmo
