#pragma once

#include "maintenance/firmware/byte_source.h"
#include "maintenance/firmware/local_file.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <variant>

namespace velmo
{

// One entry of a ZIP central directory.
struct FirmwareArchiveItem {
    QString name;
    std::uint64_t compressedBytes = 0;
    std::uint64_t expandedBytes = 0;
    std::uint16_t compressionMethod = 0; // 0 stored, 8 deflated

    bool operator==(const FirmwareArchiveItem&) const = default;
};

struct FirmwareArchiveInventory {
    QList<FirmwareArchiveItem> items; // in central-directory order
    std::uint64_t archiveBytes = 0;

    std::uint64_t totalExpandedBytes() const;
    bool operator==(const FirmwareArchiveInventory&) const = default;
};

// Lists a ZIP archive's central directory, checking each entry against its local header, without
// extracting, decompressing or writing anything.
struct FirmwareArchiveInspector {
    static constexpr int maximumEntries = 512;
    static constexpr std::uint64_t maximumDirectoryBytes = 8388608;

    enum class InspectionError {
        notRegularFile,
        fileTooLarge,
        invalidZIP,
        unsupportedZIP,
        unsafeEntry,
    };
    static QString description(InspectionError error);

    using Outcome = std::variant<FirmwareArchiveInventory, InspectionError, PlatformError>;

    static Outcome inspect(const QString& path);
    // The directory reader behind inspect(): `size` is the archive's byte count (at most 4 GiB).
    static Outcome read(ByteSource& source, std::uint64_t size);
    // A relative path with no "." or ".." part, no empty inner part, no backslash, colon or NUL.
    static bool safePath(const QString& name);
};

} // namespace velmo
