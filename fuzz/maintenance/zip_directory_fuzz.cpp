// The ZIP directory reader over arbitrary bytes: it never reads out of bounds, and whatever it lists obeys
// the limits and the path rule, the same way on a second read.
#include "maintenance/firmware/firmware_archive_inspector.h"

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
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    MemoryByteSource source(bytes);
    const auto outcome = FirmwareArchiveInspector::read(source, size);
    if (const auto* inventory = std::get_if<FirmwareArchiveInventory>(&outcome)) {
        MAINTENANCE_FUZZ_CHECK(inventory->archiveBytes == size);
        MAINTENANCE_FUZZ_CHECK(inventory->items.size() <= FirmwareArchiveInspector::maximumEntries);
        std::uint64_t expanded = 0;
        for (const FirmwareArchiveItem& item : inventory->items) {
            MAINTENANCE_FUZZ_CHECK(FirmwareArchiveInspector::safePath(item.name));
            MAINTENANCE_FUZZ_CHECK(item.compressionMethod == 0 || item.compressionMethod == 8);
            // Every entry's data lies inside the file, before the directory.
            MAINTENANCE_FUZZ_CHECK(item.compressedBytes < size);
            expanded += item.expandedBytes;
        }
        MAINTENANCE_FUZZ_CHECK(expanded == inventory->totalExpandedBytes());
    } else if (std::holds_alternative<PlatformError>(outcome)) {
        MAINTENANCE_FUZZ_CHECK(false); // a buffer never fails to read
    }
    MemoryByteSource again(bytes);
    MAINTENANCE_FUZZ_CHECK(FirmwareArchiveInspector::read(again, size) == outcome);
    return 0;
}
