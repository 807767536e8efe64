#include "maintenance/ui/firmware_library_page.h"

#include "maintenance/firmware/firmware_library_controller.h"
#include "maintenance/firmware/firmware_library_texts.h"
#include "maintenance/ui/firmware_library_cards.h"
#include "radio/radio_model.h"
#include "support/ui/page_frame.h"

#include <QLayoutItem>
#include <QVBoxLayout>

namespace velmo
{

FirmwareLibraryPage::FirmwareLibraryPage(FirmwareLibraryController& controller, QWidget* parent)
    : Page(parent), controller_(controller)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(notice(QStringLiteral("Official firmware source"), FirmwareLibraryTexts::headerText()));
    cards_ = new QVBoxLayout;
    cards_->setSpacing(18);
    layout->addLayout(cards_);
    layout->addStretch();
    connect(&controller_, &FirmwareLibraryController::changed, this, &FirmwareLibraryPage::refresh);
    refresh();
}

void FirmwareLibraryPage::refresh()
{
    while (QLayoutItem* item = cards_->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // The clicked button may be inside the old card: it goes on the next turn of the event loop.
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    const QString modelID = controller_.modelID();
    const std::optional<FirmwareCatalogEntry> listing = FirmwareCatalog::entry(modelID);
    cards_->addWidget(FirmwareLibraryCards::listingCard(modelID, listing));
    if (listing && listing->publishedSHA256)
        cards_->addWidget(FirmwareLibraryCards::archiveCard(controller_, *listing));
    if (RadioModel::named(modelID).readsCardImages)
        cards_->addWidget(FirmwareLibraryCards::imageCard(controller_));
}

void FirmwareLibraryPage::disappeared()
{
    controller_.pageDisappeared();
}

} // namespace velmo
