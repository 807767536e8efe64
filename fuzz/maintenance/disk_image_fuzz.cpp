// The MBR reader over arbitrary bytes. The first byte adds up to 255 sectors past the bytes given, so
// partitions can reach into a sparse tail whose reads come back short. Whatever is listed lies inside the
// image, does not overlap, is never a GPT-protective entry, and carries only a marker its type allows.
#include "maintenance/firmware/firmware_disk_image_inspector.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define MAINTENANCE_FUZZ_CHECK(condition)                                                                    \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);           \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velmo;
    if (size < 1)
        return 0;
    const std::uint64_t extraSectors = data[0];
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    // Whole sectors, as every image that gets past the length check.
    const qsizetype padded = std::max<qsizetype>(512, (bytes.size() + 511) / 512 * 512);
    bytes.append(QByteArray(padded - bytes.size(), '\0'));
    const std::uint64_t imageBytes = static_cast<std::uint64_t>(bytes.size()) + extraSectors * 512;

    MemoryByteSource source(bytes);
    const auto outcome = FirmwareDiskImageInspector::read(source, imageBytes);
    if (const auto* layout = std::get_if<FirmwareDiskImageLayout>(&outcome)) {
        const std::uint64_t sectors = imageBytes / 512;
        MAINTENANCE_FUZZ_CHECK(layout->byteCount == imageBytes);
        MAINTENANCE_FUZZ_CHECK(!layout->partitions.isEmpty() && layout->partitions.size() <= 4);
        std::int64_t previousID = 0;
        for (qsizetype i = 0; i < layout->partitions.size(); ++i) {
            const FirmwareDiskPartition& p = layout->partitions[i];
            MAINTENANCE_FUZZ_CHECK(p.id > previousID && p.id <= 4);
            previousID = p.id;
            MAINTENANCE_FUZZ_CHECK(p.typeCode != 0 && p.typeCode != 0xEE);
            MAINTENANCE_FUZZ_CHECK(p.firstSector > 0 && p.sectorCount > 0);
            MAINTENANCE_FUZZ_CHECK(p.firstSector + p.sectorCount <= sectors);
            for (qsizetype j = 0; j < i; ++j) {
                const FirmwareDiskPartition& q = layout->partitions[j];
                MAINTENANCE_FUZZ_CHECK(p.firstSector >= q.firstSector + q.sectorCount ||
                                       q.firstSector >= p.firstSector + p.sectorCount);
            }
            if (p.marker == FirmwarePartitionMarker::fatBootSector)
                MAINTENANCE_FUZZ_CHECK(p.typeCode == 0x06 || p.typeCode == 0x0B || p.typeCode == 0x0C);
            if (p.marker == FirmwarePartitionMarker::extSuperblock)
                MAINTENANCE_FUZZ_CHECK(p.typeCode == 0x83 && p.sectorCount >= 4);
        }
    } else if (std::holds_alternative<PlatformError>(outcome)) {
        MAINTENANCE_FUZZ_CHECK(false);
    }
    return 0;
}
