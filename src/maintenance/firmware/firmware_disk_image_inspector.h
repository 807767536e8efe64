#pragma once

#include "maintenance/firmware/byte_source.h"
#include "maintenance/firmware/local_file.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

namespace velmo
{

// What sits at the start of a partition. rawValue() is the text the page shows.
enum class FirmwarePartitionMarker {
    fatBootSector,
    extSuperblock,
    unrecognized,
};
QString rawValue(FirmwarePartitionMarker marker);
std::optional<FirmwarePartitionMarker> firmwarePartitionMarker(const QString& rawValue);

// One used slot of an MBR partition table.
struct FirmwareDiskPartition {
    std::int64_t id = 0; // slot 1 to 4
    std::uint8_t typeCode = 0;
    std::uint64_t firstSector = 0;
    std::uint64_t sectorCount = 0;
    bool isBootable = false;
    FirmwarePartitionMarker marker = FirmwarePartitionMarker::unrecognized;

    std::uint64_t byteCount() const { return sectorCount * 512; }
    QString typeLabel() const; // "0x0C"
    bool operator==(const FirmwareDiskPartition&) const = default;
};

struct FirmwareDiskImageLayout {
    std::uint64_t byteCount = 0;
    QList<FirmwareDiskPartition> partitions; // in slot order

    bool operator==(const FirmwareDiskImageLayout&) const = default;
};

// Reads an SD-card image's MBR partition table and the file-system markers at each partition's start,
// reading at most a few sectors and never writing.
struct FirmwareDiskImageInspector {
    static constexpr std::uint64_t sectorBytes = 512;
    static constexpr std::uint64_t maximumBytes = 4294967296ULL;

    enum class InspectionError {
        notRegularFile,
        fileTooLarge,
        invalidLength,
        missingMBR,
        unsupportedGPT,
        invalidPartition,
    };
    static QString description(InspectionError error);

    using Outcome = std::variant<FirmwareDiskImageLayout, InspectionError, PlatformError>;

    static Outcome inspect(const QString& path);
    // The table reader behind inspect(): `size` is the image's byte count.
    static Outcome read(ByteSource& source, std::uint64_t size);
};

} // namespace velmo
