#pragma once

#include "maintenance/firmware/firmware_catalog.h"

class QProgressBar;
class QWidget;

namespace velmo
{

class FirmwareLibraryController;
struct FirmwareLibraryState;

// The three cards of the Firmware Library page, each built from the controller's current state.
namespace FirmwareLibraryCards
{

QWidget* listingCard(const QString& modelID, const std::optional<FirmwareCatalogEntry>& listing);
QWidget* archiveCard(FirmwareLibraryController& controller, const FirmwareCatalogEntry& listing);
QWidget* imageCard(FirmwareLibraryController& controller);
// The bar beside "Stop verification": busy until the first progress report, then the share read.
void showProgress(QProgressBar* bar, const FirmwareLibraryState& state);

} // namespace FirmwareLibraryCards

} // namespace velmo
