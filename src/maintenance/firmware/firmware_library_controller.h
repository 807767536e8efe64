#pragma once

#include "maintenance/firmware/firmware_archive_inspector.h"
#include "maintenance/firmware/firmware_catalog.h"
#include "maintenance/firmware/firmware_disk_image_inspector.h"
#include "maintenance/firmware/firmware_file_verifier.h"
#include "support/shell_state.h"
#include "support/user_defaults.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace velmo
{

// The Firmware Library page's window fields.
struct FirmwareLibraryState {
    std::optional<FirmwareFileVerification> firmwareVerification;
    QString firmwareVerificationStatus;
    std::optional<FirmwareArchiveInventory> firmwareArchiveInventory;
    QString firmwareArchiveStatus;
    std::optional<FirmwareDiskImageLayout> firmwareImageLayout;
    QString firmwareImageStatus;
    std::int64_t firmwareImageGeneration = 0;
    std::uint64_t firmwareVerificationRead = 0;
    std::uint64_t firmwareVerificationTotal = 0; // 0 until the first progress report
    // Present exactly while a verification runs.
    std::shared_ptr<FirmwareVerificationCancellation> firmwareVerificationCancellation;
    std::int64_t firmwareVerificationGeneration = 0;

    bool verificationRunning() const { return firmwareVerificationCancellation != nullptr; }
};

// The firmware tools of the window: choosing, hashing and listing a package, reading a card image, and
// the page's disappear and model-change steps. Results arriving after the operator moved on (another
// request, model or page) are dropped.
class FirmwareLibraryController : public QObject
{
    Q_OBJECT
  public:
    FirmwareLibraryController(const ShellState& shell, const UserDefaults& defaults,
                              QObject* parent = nullptr);
    // Stops a running verification: nobody is left to see it, and it would hold up the application's exit.
    ~FirmwareLibraryController() override;

    const FirmwareLibraryState& state() const { return state_; }
    // The selected model's id as the catalogue knows it (an unknown id reads as G90).
    QString modelID() const;

    // Asks for a ZIP package and verifies it against `listing`. `control` is the control pressed: its
    // window's panel asks.
    void chooseFirmwareFile(const FirmwareCatalogEntry& listing, const QObject* control = nullptr);
    // Asks for a card image (X6100 only) and reads its partition layout.
    void chooseFirmwareImage(const QObject* control = nullptr);
    // Stops the running verification; its end delivers the stop sentence.
    void stopVerification();
    // The page's disappear handler.
    void pageDisappeared();
    // The window's model-change step.
    void resetForModelChange();

    // The work behind a choice, once the panel answered with `path`.
    void startVerification(const QString& path, const FirmwareCatalogEntry& listing);
    void startImageReading(const QString& path);

  signals:
    void changed();

  private:
    void cancelRunningVerification();

    const ShellState& shell_;
    const UserDefaults& defaults_;
    FirmwareLibraryState state_;
    // An image reading was started and its delivery has not been applied yet.
    bool imageReadingPending_ = false;
};

} // namespace velmo
