#pragma once

#include "maintenance/firmware/firmware_catalog.h"

class QWidget;

namespace velmo
{

class FirmwareLibraryController;

// The three cards of the Firmware Library page, each built from the controller's current state.
namespace FirmwareLibraryCards
{

QWidget* listingCard(const QString& modelID, const std::optional<FirmwareCatalogEntry>& listing);
QWidget* archiveCard(FirmwareLibraryController& controller, const FirmwareCatalogEntry& listing);
QWidget* imageCard(FirmwareLibraryController& controller);

} // namespace FirmwareLibraryCards

} // namespace velmo
