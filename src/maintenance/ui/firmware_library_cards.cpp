/*
 * Builds the firmware page's cards as new widgets from a snapshot of FirmwareLibraryController's
 * state: a listing card with the model note, release facts and links; an archive card whose
 * buttons start and stop a ZIP verification; and an image card for a local disk image. Nothing
 * here updates a card after it is built, so each one reflects the state at build time, and its
 * buttons call back into the controller. Object names mark labels and buttons by role, such as the
 * repeated "archiveItem" and "partition" lines.
 */
#include "maintenance/ui/firmware_library_cards.h"

#include "maintenance/firmware/firmware_library_controller.h"
#include "maintenance/firmware/firmware_library_texts.h"
#include "maintenance/ui/maintenance_labels.h"
#include "radio/radio_model.h"
#include "support/ui/focus_frame.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/page_frame.h"
#include "support/ui/style.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::FirmwareLibraryCards
{

using namespace MaintenanceUi;
namespace Texts = FirmwareLibraryTexts;

namespace
{

// A flat button shaped like a link. Its text takes the palette's link colour at 85% of the font
// size, the tooltip shows the URL, and a click opens it with the desktop's handler.
QPushButton* link(const QString& title, const QUrl& url)
{
    auto* push = new QPushButton(title);
    push->setFlat(true);
    push->setCursor(Qt::PointingHandCursor);
    push->setObjectName(QStringLiteral("link"));
    setFocusItemKey(push, title);
    QFont font = push->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    push->setFont(font);
    push->setToolTip(url.toString());
    QPalette palette = push->palette();
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
    push->setPalette(palette);
    // The button is the connection's context, so the lambda goes away with it; the URL is held
    // inside the lambda by value.
    QObject::connect(push, &QPushButton::clicked, push, [url] { QDesktopServices::openUrl(url); });
    return push;
}

QLabel* named(QLabel* label, const char* name)
{
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A heading the focus may rest on when the control it was on is gone.
QLabel* focusable(QLabel* heading, const char* name)
{
    showFocusFrame(heading);
    return named(heading, name);
}

// The run controls beside "Inspect local ZIP": stop and progress, shown only while a verification runs.
void addRunControls(QHBoxLayout* row, FirmwareLibraryController& controller)
{
    const FirmwareLibraryState& state = controller.state();
    auto* stop = button(QStringLiteral("Stop verification"));
    stop->setObjectName(QStringLiteral("stopVerification"));
    // Disabled once the cancellation flag is set, so a pending stop cannot be requested again.
    stop->setEnabled(!state.firmwareVerificationCancellation->isCancelled());
    QObject::connect(stop, &QPushButton::clicked, &controller, &FirmwareLibraryController::stopVerification);
    row->addWidget(stop);
    auto* progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("verificationProgress"));
    progress->setTextVisible(false);
    // showProgress picks busy or measured mode from the current counts.
    showProgress(progress, state);
    row->addWidget(progress);
}

void addVerificationResult(QVBoxLayout* column, const FirmwareFileVerification& result)
{
    column->addWidget(named(selectableCaption(Texts::fileLine(result)), "verificationFile"));
    auto* comparison = named(caption(Texts::comparisonLine(result), false), "verificationComparison");
    QFont font = comparison->font();
    font.setWeight(QFont::DemiBold);
    comparison->setFont(font);
    // The comparison line is coloured by whether the result matches the listing, orange when it
    // does not.
    Style::colored(comparison, result.matchesListing() ? QColor(0x2E, 0x9D, 0x4F) : Style::orange());
    column->addWidget(comparison);
    column->addWidget(named(selectableCaption(Texts::digestLine(result)), "verificationDigest"));
    // Added whatever the result, so even a match is never presented as validating the archive.
    column->addWidget(
        caption(QStringLiteral("The publisher checksum target is unresolved; this result does not "
                               "validate the archive or the radio's update procedure.")));
}

void addInventory(QVBoxLayout* column, const FirmwareArchiveInventory& inventory)
{
    auto* summary = named(caption(Texts::archiveSummary(inventory), false), "archiveSummary");
    QFont font = summary->font();
    font.setWeight(QFont::DemiBold);
    summary->setFont(font);
    column->addWidget(summary);
    // Adds one selectable line per item that Texts lists; the overflow note is added only when it
    // is not empty.
    for (const QString& line : Texts::archiveItemLines(inventory))
        column->addWidget(named(selectableCaption(line), "archiveItem"));
    const QString note = Texts::archiveOverflowNote(inventory);
    if (!note.isEmpty())
        column->addWidget(named(caption(note), "archiveOverflow"));
}

} // namespace

void showProgress(QProgressBar* bar, const FirmwareLibraryState& state)
{
    // A total of zero means no report has come yet, so an indeterminate bar is shown instead of
    // dividing by zero.
    if (state.firmwareVerificationTotal == 0) {
        bar->setRange(0, 0); // busy indicator until the first report
        bar->setFixedWidth(28);
    } else {
        bar->setRange(0, 1000);
        // Scaled to thousandths: 3 of 12 MB read gives 250.
        bar->setValue(static_cast<int>(1000.0 * double(state.firmwareVerificationRead) /
                                       double(state.firmwareVerificationTotal)));
        // The widths differ, so the narrow busy bar widens once real progress arrives.
        bar->setFixedWidth(120);
    }
}

QWidget* listingCard(const QString& modelID, const std::optional<FirmwareCatalogEntry>& listing)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    column->addWidget(focusable(headline(modelID + QStringLiteral(" firmware")), "listingHeading"));
    // The note comes from the model profile whether or not a listing exists.
    auto* note = wrappingLabel(RadioModel::named(modelID).firmwareNote);
    column->addWidget(note);
    // Without a listing, the card stops after the note and one caption, with no release, caution
    // or links.
    if (!listing) {
        column->addWidget(
            caption(QStringLiteral("No model-specific firmware listing is available for this profile.")));
        return card(column);
    }
    auto* release = caption(Texts::releaseLine(*listing), false);
    QFont font = release->font();
    font.setWeight(QFont::DemiBold);
    release->setFont(font);
    column->addWidget(release);
    auto* caution = caption(listing->caution, false);
    Style::colored(caution, Style::orange());
    column->addWidget(named(caution, "caution"));
    // Optional fields add a line only when present; a missing checksum adds the named noChecksum
    // line instead.
    if (listing->expectedFilename)
        column->addWidget(
            selectableCaption(QStringLiteral("Expected archive: ") + *listing->expectedFilename));
    if (listing->publishedSHA256)
        column->addWidget(selectableCaption(QStringLiteral("Publisher SHA-256 (target unconfirmed): ") +
                                            *listing->publishedSHA256));
    else
        column->addWidget(
            named(caption(QStringLiteral("No publisher checksum recorded for this listing.")), "noChecksum"));
    // The release source and the downloads index always appear; guide and package links appear
    // only when listed, and the stretch keeps them left-aligned.
    auto* links = new QHBoxLayout;
    links->setSpacing(14);
    links->addWidget(link(QStringLiteral("Release source"), listing->sourceURL));
    if (listing->guideURL)
        links->addWidget(link(QStringLiteral("Model guide"), *listing->guideURL));
    if (listing->downloadURL)
        links->addWidget(link(QStringLiteral("Listed package"), *listing->downloadURL));
    links->addWidget(link(QStringLiteral("All Velmo downloads"), FirmwareCatalog::indexURL()));
    links->addStretch();
    column->addLayout(links);
    return card(column);
}

QWidget* archiveCard(FirmwareLibraryController& controller, const FirmwareCatalogEntry& listing)
{
    const FirmwareLibraryState& state = controller.state();
    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    column->addWidget(focusable(headline(QStringLiteral("Check a local archive")), "archiveHeading"));
    column->addWidget(caption(QStringLiteral(
        "Read one selected ZIP locally, compute its SHA-256 and inspect its file list without extraction. "
        "The "
        "distributor's published X6100 hash did not match its ZIP when checked on 2026-10-10, so this is not "
        "package authentication.")));
    auto* row = new QHBoxLayout;
    auto* inspect = button(QStringLiteral("Inspect local ZIP"));
    inspect->setObjectName(QStringLiteral("inspectZIP"));
    // Disabled while a verification runs, so this card cannot start a second one.
    inspect->setEnabled(!state.verificationRunning());
    QObject::connect(inspect, &QPushButton::clicked, &controller,
                     [&controller, listing, inspect] { controller.chooseFirmwareFile(listing, inspect); });
    row->addWidget(inspect);
    // Stop and progress controls exist only while verificationRunning; the card must be rebuilt to
    // show or hide them.
    if (state.verificationRunning())
        addRunControls(row, controller);
    row->addStretch();
    column->addLayout(row);
    if (!state.firmwareVerificationStatus.isEmpty())
        column->addWidget(named(caption(state.firmwareVerificationStatus), "verificationStatus"));
    // A stored result is shown only when it belongs to this listing's model, so another model's
    // result stays hidden.
    if (state.firmwareVerification && state.firmwareVerification->modelID == listing.modelID)
        addVerificationResult(column, *state.firmwareVerification);
    if (!state.firmwareArchiveStatus.isEmpty())
        column->addWidget(named(caption(state.firmwareArchiveStatus), "archiveStatus"));
    // Archive status and inventory are shown regardless of model, unlike the verification result.
    if (state.firmwareArchiveInventory)
        addInventory(column, *state.firmwareArchiveInventory);
    return card(column);
}

QWidget* imageCard(FirmwareLibraryController& controller)
{
    const FirmwareLibraryState& state = controller.state();
    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    // Unlike the other two headings, this one is not made focusable.
    column->addWidget(headline(QStringLiteral("Inspect an extracted SD-card image")));
    column->addWidget(caption(QStringLiteral(
        "Choose a local .img file after extracting it yourself. This reads its MBR partition table and a few "
        "filesystem markers; it never writes to the image, an SD card or the radio.")));
    auto* inspect = button(QStringLiteral("Inspect local disk image"));
    inspect->setObjectName(QStringLiteral("inspectImage"));
    QObject::connect(inspect, &QPushButton::clicked, &controller,
                     [&controller, inspect] { controller.chooseFirmwareImage(inspect); });
    // Aligned left, so the button keeps its own width instead of spanning the column.
    column->addWidget(inspect, 0, Qt::AlignLeft);
    if (!state.firmwareImageStatus.isEmpty())
        column->addWidget(named(caption(state.firmwareImageStatus), "imageStatus"));
    // The summary, partition lines and disclaimer appear only once a layout has been read.
    if (state.firmwareImageLayout) {
        auto* summary =
            named(caption(Texts::imageSummary(*state.firmwareImageLayout), false), "imageSummary");
        QFont font = summary->font();
        font.setWeight(QFont::DemiBold);
        summary->setFont(font);
        column->addWidget(summary);
        for (const FirmwareDiskPartition& partition : state.firmwareImageLayout->partitions)
            column->addWidget(named(selectableCaption(Texts::partitionLine(partition)), "partition"));
        column->addWidget(caption(QStringLiteral("These markers describe structure only. They do not "
                                                 "authenticate the image or authorize an update.")));
    }
    return card(column);
}

} // namespace velmo::FirmwareLibraryCards
