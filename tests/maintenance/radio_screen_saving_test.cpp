#include "maintenance/radio_screen_window.h"
#include "support/full_file_system.h"

#include <QFile>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

TEST(RadioScreenSaving, AFullDiskFailsTheSaveAndLeavesTheEarlierPicture)
{
    test::FullFileSystem disk;
    ASSERT_TRUE(disk.put("X6100-screen.png", "earlier picture"));
    EXPECT_EQ(RadioScreenSaving::writePNG(QByteArray(300, 'p'), disk.path("small.png")), "Saved small.png.");
    disk.fill();
    const QString sentence =
        RadioScreenSaving::writePNG(QByteArray(12'000, 'p'), disk.path("X6100-screen.png"));
    disk.release();
    EXPECT_EQ(sentence, "Could not save PNG: " + disk.reason());
    QFile file(disk.path("X6100-screen.png"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "earlier picture");
}

} // namespace
} // namespace velmo
