#pragma once

#include "maintenance/firmware/firmware_archive_inspector.h"
#include "maintenance/firmware/firmware_disk_image_inspector.h"
#include "maintenance/firmware/firmware_file_verifier.h"

#include <QString>
#include <QStringList>

namespace velmo
{

// The sentences of the Firmware Library page, built from its values. Numbers are plain decimal digits.
namespace FirmwareLibraryTexts
{

inline constexpr int shownArchiveItems = 30;

QString headerText();
QString releaseLine(const FirmwareCatalogEntry& listing);
// "File: …", "Filename: … · Published SHA-256 comparison: …", "Computed SHA-256: …".
QString fileLine(const FirmwareFileVerification& result);
QString comparisonLine(const FirmwareFileVerification& result);
QString digestLine(const FirmwareFileVerification& result);
QString archiveSummary(const FirmwareArchiveInventory& inventory);
// One line for each of the first 30 items.
QStringList archiveItemLines(const FirmwareArchiveInventory& inventory);
// The note under a longer list; empty for 30 items or fewer.
QString archiveOverflowNote(const FirmwareArchiveInventory& inventory);
QString imageSummary(const FirmwareDiskImageLayout& layout);
QString partitionLine(const FirmwareDiskPartition& partition);

} // namespace FirmwareLibraryTexts

} // namespace velmo
