/*
 * Builds the Firmware Library page's sentences from catalogue, verification, archive and image
 * values, joining the parts with a middle-dot separator. Each function is a pure string build from
 * its argument, except headerText, which reads the catalogue's check date and site name.
 */
#include "maintenance/firmware/firmware_library_texts.h"
#include "support/isolated_text.h"

namespace velmo::FirmwareLibraryTexts
{

namespace
{
// The separator shared by every line that joins several values.
const QString dot = QStringLiteral(" · ");
}

QString headerText()
{
    return QStringLiteral("This reference listing was checked on ") + FirmwareCatalog::checkedOn() +
           QStringLiteral(". Confirm the printed model and current instructions on ") +
           FirmwareCatalog::siteName() +
           QStringLiteral(" before using any file. This app does not transfer firmware.");
}

QString releaseLine(const FirmwareCatalogEntry& listing)
{
    return QStringLiteral("Reference release: ") + listing.version + dot + listing.dateNote;
}

QString fileLine(const FirmwareFileVerification& result)
{
    return QStringLiteral("File: ") + isolatedText(result.filename) + dot +
           QString::number(result.byteCount) + QStringLiteral(" bytes");
}

QString comparisonLine(const FirmwareFileVerification& result)
{
    // Each half reports its own comparison, so a matching digest under a different filename shows
    // as "does not match · … same".
    return QStringLiteral("Filename: ") +
           (result.filenameMatches ? QStringLiteral("matches") : QStringLiteral("does not match")) +
           QStringLiteral(" · Published SHA-256 comparison: ") +
           (result.checksumMatches() ? QStringLiteral("same") : QStringLiteral("different"));
}

QString digestLine(const FirmwareFileVerification& result)
{
    return QStringLiteral("Computed SHA-256: ") + result.actualSHA256;
}

QString archiveSummary(const FirmwareArchiveInventory& inventory)
{
    return QStringLiteral("ZIP directory: ") + QString::number(inventory.items.size()) +
           QStringLiteral(" item(s)") + dot + QString::number(inventory.totalExpandedBytes()) +
           QStringLiteral(" bytes listed after expansion");
}

QStringList archiveItemLines(const FirmwareArchiveInventory& inventory)
{
    QStringList lines;
    // mid stops at the list's end, so a list of 30 items or fewer is shown whole.
    for (const FirmwareArchiveItem& item : inventory.items.mid(0, shownArchiveItems))
        lines << item.name + dot + QString::number(item.expandedBytes) + QStringLiteral(" bytes");
    return lines;
}

QString archiveOverflowNote(const FirmwareArchiveInventory& inventory)
{
    // The number 30 in the sentence matches shownArchiveItems; 45 entries give "Showing the first
    // 30 of 45 ZIP entries."
    if (inventory.items.size() <= shownArchiveItems)
        return {};
    return QStringLiteral("Showing the first 30 of ") + QString::number(inventory.items.size()) +
           QStringLiteral(" ZIP entries.");
}

QString imageSummary(const FirmwareDiskImageLayout& layout)
{
    return QStringLiteral("Image: ") + QString::number(layout.byteCount) + QStringLiteral(" bytes") + dot +
           QString::number(layout.partitions.size()) + QStringLiteral(" MBR partition(s)");
}

QString partitionLine(const FirmwareDiskPartition& partition)
{
    // Sizes use 512-byte sectors and one decimal of MiB: 8192 sectors at sector 2048 of type 0x0C
    // read "Partition 1: 0x0C · sector 2048 · 8192 sectors (4.0 MiB)".
    QString line =
        QStringLiteral("Partition ") + QString::number(partition.id) + QStringLiteral(": ") +
        partition.typeLabel() + QStringLiteral(" · sector ") + QString::number(partition.firstSector) + dot +
        QString::number(partition.sectorCount) + QStringLiteral(" sectors (") +
        QString::asprintf("%.1f", double(partition.byteCount()) / 1048576.0) + QStringLiteral(" MiB)");
    // The active mark comes before the marker text, which always ends the line.
    if (partition.isBootable)
        line += QStringLiteral(" · active");
    return line + dot + rawValue(partition.marker);
}

} // namespace velmo::FirmwareLibraryTexts
