/*
 * Checks FirmwareDiskImageInspector on sparse disk images whose MBR and filesystem marker bytes
 * are written one at a time by DiskImage. The cases cover listing partitions with their markers,
 * refusals for bad length, missing signature and excess size, the partition table rules, and
 * marker probing that depends on the partition type. The fixture's inspect helper builds a signed
 * image of a given number of sectors with the chosen table slots and passes its path to the
 * inspector.
 */
#include "maintenance/firmware/firmware_disk_image_inspector.h"

#include "common/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace velmo
{
namespace
{

using ImageError = FirmwareDiskImageInspector::InspectionError;
using ImageOutcome = FirmwareDiskImageInspector::Outcome;

// The four fields of a 16-byte MBR entry that the tests set. The CHS fields stay zero.
struct TableSlot {
    std::uint8_t status = 0;
    std::uint8_t type = 0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// A sparse image file whose MBR and markers are written byte by byte at their offsets.
class DiskImage
{
  public:
    // Truncates and then resizes, so the image reads as all zeros and only bytes written later
    // differ.
    DiskImage(const QString& path, std::uint64_t bytes) : file_(path)
    {
        EXPECT_TRUE(file_.open(QIODevice::ReadWrite | QIODevice::Truncate));
        EXPECT_TRUE(file_.resize(static_cast<qint64>(bytes)));
    }
    // Seeks and writes a single byte. Failures are not checked.
    void byte(std::uint64_t offset, std::uint8_t value)
    {
        file_.seek(static_cast<qint64>(offset));
        file_.write(reinterpret_cast<const char*>(&value), 1);
    }
    // Writes 0x55 and 0xAA at bytes 510 and 511 of the sector starting at sectorStart, the MBR
    // boot signature.
    void bootSignature(std::uint64_t sectorStart)
    {
        byte(sectorStart + 510, 0x55);
        byte(sectorStart + 511, 0xAA);
    }
    // Slots are numbered 1 to 4 and entry n starts at 446 + (n - 1) * 16, so slot 2 starts at 462.
    // Status is at +0, type at +4, first sector at +8 and sector count at +12, the last two
    // little-endian.
    void slot(int number, const TableSlot& s)
    {
        const std::uint64_t at = 446 + static_cast<std::uint64_t>(number - 1) * 16;
        byte(at, s.status);
        byte(at + 4, s.type);
        for (int i = 0; i < 4; ++i) {
            byte(at + 8 + i, static_cast<std::uint8_t>(s.first >> (8 * i)));
            byte(at + 12 + i, static_cast<std::uint8_t>(s.count >> (8 * i)));
        }
    }
    // Flushes first so the inspector, which opens the path separately, sees every byte written.
    QString path()
    {
        file_.flush();
        return file_.fileName();
    }

  private:
    QFile file_;
};

class FirmwareDiskImageInspectorTest : public ::testing::Test
{
  protected:
    // An image of `sectors` sectors with the MBR signature and the given tableSlots.
    ImageOutcome inspect(std::uint64_t sectors, const std::vector<std::pair<int, TableSlot>>& tableSlots)
    {
        // Each call truncates and reuses card.img, so slots from an earlier case do not carry
        // over.
        DiskImage image(dir.filePath(QStringLiteral("card.img")), sectors * 512);
        image.bootSignature(0);
        for (const auto& [number, slot] : tableSlots)
            image.slot(number, slot);
        return FirmwareDiskImageInspector::inspect(image.path());
    }

    QTemporaryDir dir;
};

TEST_F(FirmwareDiskImageInspectorTest, ListsAFatAndAnExtPartitionWithTheirMarkers)
{
    // 143360 sectors, or 73,400,320 bytes, with 8192 sectors before the first partition and the
    // two partitions packed after it.
    const std::uint64_t sectors = 8192 + 131072 + 4096;
    DiskImage image(dir.filePath(QStringLiteral("x6100.img")), sectors * 512);
    image.bootSignature(0);
    // An active FAT entry of type 0x0C covering 131072 sectors, which is 67,108,864 bytes as
    // byteCount confirms below.
    image.slot(1, {0x80, 0x0C, 8192, 131072});
    image.slot(2, {0x00, 0x83, 8192 + 131072, 4096});
    // A boot signature at the FAT partition's first sector gives it the FAT boot-sector marker.
    image.bootSignature(8192ULL * 512);
    // The ext magic sits at byte 1080 of the partition: the superblock starts at 1024 and the
    // magic is 56 bytes into it.
    image.byte((8192ULL + 131072) * 512 + 1080, 0x53);
    image.byte((8192ULL + 131072) * 512 + 1081, 0xEF);

    const ImageOutcome outcome = FirmwareDiskImageInspector::inspect(image.path());
    ASSERT_TRUE(std::holds_alternative<FirmwareDiskImageLayout>(outcome)) << outcome.index();
    const auto& layout = std::get<FirmwareDiskImageLayout>(outcome);
    EXPECT_EQ(layout.byteCount, sectors * 512);
    ASSERT_EQ(layout.partitions.size(), 2);
    EXPECT_EQ(layout.partitions[0],
              (FirmwareDiskPartition{1, 0x0C, 8192, 131072, true, FirmwarePartitionMarker::fatBootSector}));
    // The type is shown as 0x followed by two uppercase hex digits.
    EXPECT_EQ(layout.partitions[0].typeLabel(), QStringLiteral("0x0C"));
    EXPECT_EQ(layout.partitions[0].byteCount(), 67108864u);
    EXPECT_EQ(layout.partitions[1], (FirmwareDiskPartition{2, 0x83, 8192 + 131072, 4096, false,
                                                           FirmwarePartitionMarker::extSuperblock}));
    // rawValue gives the display text. firmwarePartitionMarker parses it back and, as the next
    // line shows, matches case-sensitively.
    EXPECT_EQ(rawValue(layout.partitions[1].marker), QStringLiteral("ext superblock marker"));
    EXPECT_EQ(firmwarePartitionMarker(QStringLiteral("FAT boot-sector marker")),
              FirmwarePartitionMarker::fatBootSector);
    EXPECT_FALSE(firmwarePartitionMarker(QStringLiteral("fat boot-sector marker")).has_value());
}

TEST_F(FirmwareDiskImageInspectorTest, LengthAndSignature)
{
    // All three lengths are refused: 0 and 511 are shorter than one sector, and 1000 is not a
    // multiple of 512.
    for (std::uint64_t bytes : {0ULL, 511ULL, 1000ULL}) {
        DiskImage image(dir.filePath(QStringLiteral("short.img")), bytes);
        EXPECT_EQ(FirmwareDiskImageInspector::inspect(image.path()), ImageOutcome(ImageError::invalidLength))
            << bytes;
    }
    // 1024 zero bytes have the right length but no boot signature.
    DiskImage unsigned_(dir.filePath(QStringLiteral("blank.img")), 1024);
    EXPECT_EQ(FirmwareDiskImageInspector::inspect(unsigned_.path()), ImageOutcome(ImageError::missingMBR));
    // 4 GiB plus one sector is over the size limit.
    DiskImage over(dir.filePath(QStringLiteral("over.img")), 4294967296ULL + 512);
    EXPECT_EQ(FirmwareDiskImageInspector::inspect(over.path()), ImageOutcome(ImageError::fileTooLarge));
    EXPECT_EQ(FirmwareDiskImageInspector::inspect(dir.path()), ImageOutcome(ImageError::notRegularFile));
}

TEST_F(FirmwareDiskImageInspectorTest, AFourGibibyteImageIsInspected)
{
    // 8388608 sectors of 512 bytes is exactly 4,294,967,296 bytes, and the image is accepted. The
    // partition starts at 2048 and ends exactly at the last sector.
    const ImageOutcome outcome = inspect(8388608, {{1, {0x80, 0x0C, 2048, 8388608 - 2048}}});
    ASSERT_TRUE(std::holds_alternative<FirmwareDiskImageLayout>(outcome));
    // Nothing is written at sector 2048, so no marker is found.
    EXPECT_EQ(std::get<FirmwareDiskImageLayout>(outcome).partitions[0].marker,
              FirmwarePartitionMarker::unrecognized);
}

TEST_F(FirmwareDiskImageInspectorTest, PartitionTableRules)
{
    // Every case uses a 100-sector image, so sector 99 is the last. Sectors 10 + 90 end at 99 and
    // are accepted, while 10 + 91 would need sector 100. The spans 10–19 and 19–28 share sector
    // 19, and 10–19 with 20–29 touch without sharing. Status must be 0x00 or 0x80. A type-0 slot
    // is skipped even when marked active, but not if it claims sectors. A protective 0xEE entry
    // that fits is reported as GPT, and one that runs past the end is an invalid partition.
    const struct {
        const char* what;
        std::vector<std::pair<int, TableSlot>> tableSlots;
        std::optional<ImageError> expected; // nothing: listed
    } cases[] = {
        {"four empty tableSlots", {}, ImageError::invalidPartition},
        {"empty slot marked active", {{1, {0x80, 0, 0, 0}}, {2, {0, 0x83, 10, 10}}}, std::nullopt},
        {"status 0x01", {{1, {0x01, 0x83, 10, 10}}}, ImageError::invalidPartition},
        {"type 0 with a count", {{1, {0, 0, 0, 5}}, {2, {0, 0x83, 10, 10}}}, ImageError::invalidPartition},
        {"ends at the last sector", {{1, {0, 0x83, 10, 90}}}, std::nullopt},
        {"one sector past the end", {{1, {0, 0x83, 10, 91}}}, ImageError::invalidPartition},
        {"first sector 0", {{1, {0, 0x83, 0, 10}}}, ImageError::invalidPartition},
        {"shared sector", {{1, {0, 0x83, 10, 10}}, {2, {0, 0x83, 19, 10}}}, ImageError::invalidPartition},
        {"adjacent", {{1, {0, 0x83, 10, 10}}, {2, {0, 0x83, 20, 10}}}, std::nullopt},
        {"GPT protective", {{1, {0, 0xEE, 1, 99}}}, ImageError::unsupportedGPT},
        {"GPT protective past the end", {{1, {0, 0xEE, 1, 100}}}, ImageError::invalidPartition},
    };
    for (const auto& c : cases) {
        const ImageOutcome outcome = inspect(100, c.tableSlots);
        // An empty expected value means the table must be listed without error.
        if (c.expected)
            EXPECT_EQ(outcome, ImageOutcome(*c.expected)) << c.what;
        else
            EXPECT_TRUE(std::holds_alternative<FirmwareDiskImageLayout>(outcome))
                << c.what << " " << outcome.index();
    }
}

TEST_F(FirmwareDiskImageInspectorTest, MarkersAreProbedByType)
{
    DiskImage image(dir.filePath(QStringLiteral("types.img")), 100 * 512);
    image.bootSignature(0);
    image.slot(1, {0, 0x0E, 10, 10});
    image.slot(2, {0, 0x83, 20, 3});
    image.slot(3, {0, 0x0B, 30, 10});
    // Every slot's start looks like a boot sector and holds the ext magic; only the type decides.
    for (std::uint64_t start : {10, 20, 30}) {
        image.bootSignature(start * 512);
        image.byte(start * 512 + 1080, 0x53);
        image.byte(start * 512 + 1081, 0xEF);
    }
    const auto layout = std::get<FirmwareDiskImageLayout>(FirmwareDiskImageInspector::inspect(image.path()));
    ASSERT_EQ(layout.partitions.size(), 3);
    EXPECT_EQ(layout.partitions[0].marker, FirmwarePartitionMarker::unrecognized);
    // The 0x83 partition is three sectors, 1536 bytes, long, and it still gets no ext marker even
    // though its magic bytes at 1080 lie inside it.
    EXPECT_EQ(layout.partitions[1].marker, FirmwarePartitionMarker::unrecognized);
    EXPECT_EQ(layout.partitions[2].marker, FirmwarePartitionMarker::fatBootSector);
    EXPECT_EQ(layout.partitions[1].typeLabel(), QStringLiteral("0x83"));
}

} // namespace
} // namespace velmo
