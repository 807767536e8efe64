/*
 * Reads a raw disk image's MBR partition table and looks for a filesystem marker in each
 * partition, without mounting or writing. inspect checks and opens the file through readLocalFile
 * and passes it to read. read checks the length, the boot signature of sector 0 and each of the
 * four table slots. It refuses GPT-protective, overlapping and out-of-range entries, then probes
 * FAT and ext types at fixed offsets. Marker names convert both ways through rawValue and
 * firmwarePartitionMarker.
 */
#include "maintenance/firmware/firmware_disk_image_inspector.h"

namespace velmo
{

namespace
{

using DiskError = FirmwareDiskImageInspector::InspectionError;

constexpr std::uint64_t sector = FirmwareDiskImageInspector::sectorBytes;
constexpr std::uint8_t gptProtective = 0xEE;
constexpr std::uint8_t linuxType = 0x83;

bool endsWithBootSignature(const QByteArray& bytes)
{
    // Callers pass at least 512 bytes; bytes 510 and 511 are the sector's last two.
    return static_cast<std::uint8_t>(bytes[510]) == 0x55 && static_cast<std::uint8_t>(bytes[511]) == 0xAA;
}

std::optional<DiskError> imageSizeProblem(std::uint64_t size)
{
    if (size > FirmwareDiskImageInspector::maximumBytes)
        return DiskError::fileTooLarge;
    // The size must be a whole number of sectors, at least one: 1,024 bytes passes, 1,000 or 0
    // fails.
    if (size < sector || size % sector != 0)
        return DiskError::invalidLength;
    return std::nullopt;
}

using MarkerOutcome = std::variant<FirmwarePartitionMarker, PlatformError>;

MarkerOutcome filesystemMarker(ByteSource& source, std::uint8_t type, std::uint64_t first,
                               std::uint64_t count)
{
    // Only these three type codes are probed for a boot sector. Any other type except the Linux
    // one is unrecognized without a read.
    if (type == 0x06 || type == 0x0B || type == 0x0C) {
        auto bootSector = source.readAt(first * sector, 512);
        if (const auto* error = std::get_if<PlatformError>(&bootSector))
            return *error;
        const QByteArray& bytes = std::get<QByteArray>(bootSector);
        return bytes.size() == 512 && endsWithBootSignature(bytes) ? FirmwarePartitionMarker::fatBootSector
                                                                   : FirmwarePartitionMarker::unrecognized;
    }
    // Four sectors (2,048 bytes) cover the 1,082 bytes the superblock probe reads, so the read
    // stays inside the partition.
    if (type == linuxType && count >= 4) {
        // The ext superblock starts 1,024 bytes in; its magic 0xEF53 is at superblock offset 56.
        auto superblock = source.readAt(first * sector + 1024, 58);
        if (const auto* error = std::get_if<PlatformError>(&superblock))
            return *error;
        const QByteArray& bytes = std::get<QByteArray>(superblock);
        return bytes.size() == 58 && static_cast<std::uint8_t>(bytes[56]) == 0x53 &&
                       static_cast<std::uint8_t>(bytes[57]) == 0xEF
                   ? FirmwarePartitionMarker::extSuperblock
                   : FirmwarePartitionMarker::unrecognized;
    }
    return FirmwarePartitionMarker::unrecognized;
}

} // namespace

QString rawValue(FirmwarePartitionMarker marker)
{
    switch (marker) {
    case FirmwarePartitionMarker::fatBootSector:
        return QStringLiteral("FAT boot-sector marker");
    case FirmwarePartitionMarker::extSuperblock:
        return QStringLiteral("ext superblock marker");
    case FirmwarePartitionMarker::unrecognized:
        return QStringLiteral("No recognized filesystem marker");
    }
    // Reached only for a value outside the enumeration.
    return {};
}

std::optional<FirmwarePartitionMarker> firmwarePartitionMarker(const QString& text)
{
    // The reverse of rawValue: the text must equal a marker's description exactly.
    for (auto marker : {FirmwarePartitionMarker::fatBootSector, FirmwarePartitionMarker::extSuperblock,
                        FirmwarePartitionMarker::unrecognized}) {
        if (rawValue(marker) == text)
            return marker;
    }
    return std::nullopt;
}

QString FirmwareDiskPartition::typeLabel() const
{
    // Two uppercase hex digits: type 11 reads "0x0B" and type 131 reads "0x83".
    return QString::asprintf("0x%02X", static_cast<unsigned>(typeCode));
}

QString FirmwareDiskImageInspector::description(InspectionError error)
{
    switch (error) {
    case DiskError::notRegularFile:
        return QStringLiteral("Choose a regular local disk-image file.");
    case DiskError::fileTooLarge:
        return QStringLiteral("The image exceeds the 4 GB inspection limit.");
    case DiskError::invalidLength:
        return QStringLiteral("The image is too short or is not a whole number of 512-byte sectors.");
    case DiskError::missingMBR:
        return QStringLiteral("No DOS/MBR signature was found in the first sector.");
    case DiskError::unsupportedGPT:
        return QStringLiteral("A GPT-protective partition was found; this inspector reads MBR layouts only.");
    case DiskError::invalidPartition:
        return QStringLiteral("The MBR has a partition outside the image, an overlap or invalid entry.");
    }
    return {};
}

FirmwareDiskImageInspector::Outcome FirmwareDiskImageInspector::inspect(const QString& path)
{
    // invalidLength also reports a file whose size changed between the check and the open.
    return readLocalFile<Outcome>(path, DiskError::notRegularFile, DiskError::invalidLength,
                                  &imageSizeProblem, &read);
}

FirmwareDiskImageInspector::Outcome FirmwareDiskImageInspector::read(ByteSource& source, std::uint64_t size)
{
    // Repeated so a buffer source gets the same length checks.
    if (const auto problem = imageSizeProblem(size))
        return *problem;
    auto first = source.readAt(0, 512);
    if (const auto* error = std::get_if<PlatformError>(&first))
        return *error;
    const QByteArray mbr = std::get<QByteArray>(std::move(first));
    if (mbr.size() < 512 || !endsWithBootSignature(mbr))
        return DiskError::missingMBR;

    const std::uint64_t sectors = size / sector;
    FirmwareDiskImageLayout layout;
    layout.byteCount = size;
    for (int slot = 1; slot <= 4; ++slot) {
        // The slots sit at bytes 446, 462, 478 and 494, 16 bytes each, ending just before the
        // signature at 510.
        const qsizetype entry = 446 + (slot - 1) * 16;
        const auto status = static_cast<std::uint8_t>(mbr[entry]);
        const auto type = static_cast<std::uint8_t>(mbr[entry + 4]);
        const std::uint64_t start = littleEndian32(mbr, entry + 8);
        const std::uint64_t count = littleEndian32(mbr, entry + 12);
        // Only status 0x00 and 0x80 pass; 0x80 marks the partition bootable below.
        if (status & 0x7F)
            return DiskError::invalidPartition;
        // An empty slot must also have zero start and count. It is skipped, so its slot number is
        // left out of the layout.
        if (type == 0) {
            if (start != 0 || count != 0)
                return DiskError::invalidPartition;
            continue;
        }
        // A partition may end exactly at the image's last sector.
        if (start == 0 || count == 0 || start > sectors || count > sectors - start)
            return DiskError::invalidPartition;
        // Checked after the bounds, so an out-of-range protective entry reports invalidPartition
        // rather than unsupportedGPT.
        if (type == gptProtective)
            return DiskError::unsupportedGPT;
        for (const FirmwareDiskPartition& other : layout.partitions) {
            // Sector ranges are half-open. A partition at 2,048 with 100 sectors ends before
            // 2,148, so one starting at 2,148 does not overlap it.
            if (start < other.firstSector + other.sectorCount && other.firstSector < start + count)
                return DiskError::invalidPartition;
        }
        // Probed only after the bounds and overlap checks, so the partition's start and size have
        // been checked against the image.
        const MarkerOutcome marker = filesystemMarker(source, type, start, count);
        if (const auto* error = std::get_if<PlatformError>(&marker))
            return *error;
        layout.partitions.append(
            {slot, type, start, count, status == 0x80, std::get<FirmwarePartitionMarker>(marker)});
    }
    // A table with no used slot is refused.
    if (layout.partitions.isEmpty())
        return DiskError::invalidPartition;
    return layout;
}

} // namespace velmo
