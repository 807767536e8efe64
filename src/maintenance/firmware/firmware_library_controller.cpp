/*
 * Drives the Firmware Library page's two background jobs: verifying a chosen ZIP against a
 * listing, then reading its directory, and reading the MBR layout of a chosen card image. Each
 * start bumps a generation counter and builds a guard from it, so deliveries from a replaced run,
 * a closed page or another model fail their guard. The verification also owns a shared
 * cancellation flag whose presence in the state marks a running verification; the image reading is
 * tracked by imageReadingPending_. Every state change is followed by `changed()` so the page
 * redraws.
 */
#include "maintenance/firmware/firmware_library_controller.h"

#include "radio/radio_model.h"
#include "support/file_panels.h"
#include "support/guarded_background.h"
#include "support/window_settings.h"

#include <QFileInfo>

namespace velmo
{

namespace
{

using VerificationError = FirmwareFileVerifier::VerificationError;
using ListingOutcome = FirmwareArchiveInspector::Outcome;

// What the background verification hands back: the verifier's failure, or its result with the listing.
struct VerificationDelivery {
    FirmwareFileVerifier::Outcome verification;
    std::optional<ListingOutcome> listing;
};

// The outcome must not hold a result; it is either the verifier's own error, described by the
// verifier, or a platform error.
QString describeVerificationFailure(const FirmwareFileVerifier::Outcome& outcome)
{
    if (const auto* error = std::get_if<VerificationError>(&outcome))
        return FirmwareFileVerifier::description(*error);
    return std::get<PlatformError>(outcome).description();
}

// Same rule as above for the archive listing: a failed inventory only.
QString describeListingFailure(const ListingOutcome& outcome)
{
    if (const auto* error = std::get_if<FirmwareArchiveInspector::InspectionError>(&outcome))
        return FirmwareArchiveInspector::description(*error);
    return std::get<PlatformError>(outcome).description();
}

// Same rule for the image reader: a failed layout only.
QString describeImageFailure(const FirmwareDiskImageInspector::Outcome& outcome)
{
    if (const auto* error = std::get_if<FirmwareDiskImageInspector::InspectionError>(&outcome))
        return FirmwareDiskImageInspector::description(*error);
    return std::get<PlatformError>(outcome).description();
}

} // namespace

FirmwareLibraryController::FirmwareLibraryController(const ShellState& shell, const UserDefaults& defaults,
                                                     QObject* parent)
    : QObject(parent), shell_(shell), defaults_(defaults)
{
}

FirmwareLibraryController::~FirmwareLibraryController()
{
    cancelRunningVerification();
}

QString FirmwareLibraryController::modelID() const
{
    // The model is read from the stored defaults on each call, so it follows a model change
    // without notice.
    return RadioModel::named(WindowSettings::selectedRadioModel(defaults_)).id;
}

void FirmwareLibraryController::cancelRunningVerification()
{
    // Cancelling the shared flag stops the background verifier between chunks; dropping the
    // pointer also makes that run's guard fail, so its late delivery is ignored.
    if (state_.firmwareVerificationCancellation)
        state_.firmwareVerificationCancellation->cancel();
    state_.firmwareVerificationCancellation.reset();
}

void FirmwareLibraryController::chooseFirmwareFile(const FirmwareCatalogEntry& listing,
                                                   const QObject* control)
{
    FilePanelRequest request;
    request.nameFilters = {QStringLiteral("ZIP archive (*.zip)")};
    request.control = control;
    // The listing is captured by value, so the answer is checked against the model the listing was
    // for; a panel answered after the page closed or the model changed starts nothing.
    FilePanels::current().open(request, this, [this, listing](std::optional<QString> path) {
        if (!path || path->isEmpty() || !shell_.shows(AppPage::firmware) || modelID() != listing.modelID)
            return;
        startVerification(*path, listing);
    });
}

void FirmwareLibraryController::startVerification(const QString& path, const FirmwareCatalogEntry& listing)
{
    // The generation is raised before the old run is cancelled, so the old run's guard fails on
    // both counts: generation and flag identity.
    const std::int64_t generation = ++state_.firmwareVerificationGeneration;
    // A run that is replaced is stopped, so it cannot go on hashing a large file unseen.
    cancelRunningVerification();
    auto cancellation = std::make_shared<FirmwareVerificationCancellation>();
    state_.firmwareVerificationCancellation = cancellation;
    state_.firmwareVerification.reset();
    state_.firmwareArchiveInventory.reset();
    state_.firmwareArchiveStatus.clear();
    state_.firmwareVerificationRead = 0;
    state_.firmwareVerificationTotal = 0;
    state_.firmwareVerificationStatus = QStringLiteral("Reading the selected local archive…");
    emit changed();

    // True only while this run is the latest and still owns the stored flag; it is the guard for
    // both the progress posts and the final delivery.
    const auto applies = [this, generation, cancellation] {
        return state_.firmwareVerificationGeneration == generation &&
               state_.firmwareVerificationCancellation == cancellation;
    };
    const GuardedDelivery progressDelivery(this, applies);
    // Progress is reported on the verifying thread and posted back, so the state is written only
    // on the controller's side.
    const auto progress = [this, progressDelivery](std::uint64_t read, std::uint64_t total) {
        progressDelivery.post([this, read, total] {
            state_.firmwareVerificationRead = read;
            state_.firmwareVerificationTotal = total;
            emit changed();
        });
    };
    runGuardedInBackground(
        this, applies,
        [path, listing, cancellation, progress] {
            // The archive directory is read only after a successful hash, and cancellation is
            // checked after each step, so a stop during either step delivers `cancelled` and no
            // inventory.
            VerificationDelivery delivery{
                FirmwareFileVerifier::verify(path, listing, *cancellation, progress), std::nullopt};
            if (!std::holds_alternative<FirmwareFileVerification>(delivery.verification))
                return delivery;
            if (cancellation->isCancelled()) {
                delivery.verification = VerificationError::cancelled;
                return delivery;
            }
            delivery.listing = FirmwareArchiveInspector::inspect(path);
            if (cancellation->isCancelled()) {
                delivery.verification = VerificationError::cancelled;
                delivery.listing.reset();
            }
            return delivery;
        },
        [this](const VerificationDelivery& delivery) {
            // Clearing the flag here is what ends verificationRunning() for this run, whether it
            // failed, stopped or succeeded.
            state_.firmwareVerificationCancellation.reset();
            const auto* result = std::get_if<FirmwareFileVerification>(&delivery.verification);
            if (result == nullptr) {
                state_.firmwareVerificationStatus = describeVerificationFailure(delivery.verification);
                emit changed();
                return;
            }
            state_.firmwareVerification = *result;
            // Read and total are set to the file's size, so the progress reads complete even when
            // the last report was missed.
            state_.firmwareVerificationRead = result->byteCount;
            state_.firmwareVerificationTotal = result->byteCount;
            // Only a checksum for the archive itself supports a match or mismatch sentence; any
            // other subject yields only the computed hash.
            if (result->checksumSubject == FirmwareChecksumSubject::archive) {
                state_.firmwareVerificationStatus =
                    result->matchesListing()
                        ? QStringLiteral("The selected file matches the publisher's archive listing.")
                        : QStringLiteral("The selected file does not match the publisher's archive listing.");
            } else {
                state_.firmwareVerificationStatus = QStringLiteral(
                    "Local hash computed. The published checksum does not establish this ZIP's identity.");
            }
            if (delivery.listing) {
                if (const auto* inventory = std::get_if<FirmwareArchiveInventory>(&*delivery.listing)) {
                    state_.firmwareArchiveInventory = *inventory;
                    state_.firmwareArchiveStatus =
                        QStringLiteral("ZIP directory read without extracting files. Inner file contents "
                                       "were not verified.");
                } else {
                    // A failed directory read keeps the verification result; only the archive
                    // status carries the failure.
                    state_.firmwareArchiveStatus = QStringLiteral("ZIP directory could not be inspected: ") +
                                                   describeListingFailure(*delivery.listing);
                }
            }
            emit changed();
        });
}

void FirmwareLibraryController::stopVerification()
{
    // Without a running verification there is nothing to stop and the status is left as it is.
    if (!state_.firmwareVerificationCancellation)
        return;
    // The flag is kept in the state, so the run's guard still holds and its `cancelled` delivery
    // replaces the stopping sentence.
    state_.firmwareVerificationCancellation->cancel();
    state_.firmwareVerificationStatus = QStringLiteral("Stopping local file verification…");
    emit changed();
}

void FirmwareLibraryController::chooseFirmwareImage(const QObject* control)
{
    FilePanelRequest request;
    request.nameFilters = {QStringLiteral("Disk image (*.img)")};
    request.control = control;
    FilePanels::current().open(request, this, [this](std::optional<QString> path) {
        // The answer is dropped if the page closed or the selected model no longer reads card
        // images.
        if (!path || path->isEmpty() || !shell_.shows(AppPage::firmware) ||
            !RadioModel::named(modelID()).readsCardImages)
            return;
        startImageReading(*path);
    });
}

void FirmwareLibraryController::startImageReading(const QString& path)
{
    // The raised generation is the ticket for this reading; the guard also rechecks the page and
    // the model's card-image support.
    ++state_.firmwareImageGeneration;
    const auto current = allCurrent(GenerationTicket(state_.firmwareImageGeneration), [this] {
        return shell_.shows(AppPage::firmware) && RadioModel::named(modelID()).readsCardImages;
    });
    state_.firmwareImageLayout.reset();
    state_.firmwareImageStatus = QStringLiteral("Reading the local image layout…");
    // Cleared only by this reading's delivery or by the disappear and model-change steps, which
    // drop that delivery.
    imageReadingPending_ = true;
    emit changed();
    runGuardedInBackground(
        this, current, [path] { return FirmwareDiskImageInspector::inspect(path); },
        [this, path](const FirmwareDiskImageInspector::Outcome& outcome) {
            imageReadingPending_ = false;
            if (const auto* layout = std::get_if<FirmwareDiskImageLayout>(&outcome)) {
                state_.firmwareImageLayout = *layout;
                state_.firmwareImageStatus = QStringLiteral("MBR layout read from ") +
                                             QFileInfo(path).fileName() +
                                             QStringLiteral(". No content was changed.");
            } else {
                state_.firmwareImageStatus = describeImageFailure(outcome);
            }
            emit changed();
        });
}

void FirmwareLibraryController::pageDisappeared()
{
    // The status is written before cancelling because the flag is the only sign that a run was
    // active, and that run's own delivery will be dropped.
    if (state_.firmwareVerificationCancellation)
        state_.firmwareVerificationStatus =
            QStringLiteral("Verification stopped because this page was closed.");
    cancelRunningVerification();
    // Raising both generations drops any delivery still on its way from either job.
    ++state_.firmwareVerificationGeneration;
    ++state_.firmwareImageGeneration;
    // The dropped image reading must not leave its "Reading…" sentence behind with nothing running.
    if (imageReadingPending_) {
        state_.firmwareImageStatus = QStringLiteral("Image reading stopped because this page was closed.");
        imageReadingPending_ = false;
    }
    emit changed();
}

void FirmwareLibraryController::resetForModelChange()
{
    // Cancels and drops both jobs and clears every result and sentence, so nothing from the
    // previous model stays on the page.
    cancelRunningVerification();
    ++state_.firmwareVerificationGeneration;
    state_.firmwareVerification.reset();
    state_.firmwareVerificationStatus.clear();
    state_.firmwareArchiveInventory.reset();
    state_.firmwareArchiveStatus.clear();
    state_.firmwareImageLayout.reset();
    state_.firmwareImageStatus.clear();
    ++state_.firmwareImageGeneration;
    imageReadingPending_ = false;
    emit changed();
}

} // namespace velmo
