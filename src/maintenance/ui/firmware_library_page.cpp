#include "maintenance/ui/firmware_library_page.h"

#include "maintenance/firmware/firmware_library_controller.h"
#include "maintenance/firmware/firmware_library_texts.h"
#include "maintenance/ui/firmware_library_cards.h"
#include "radio/radio_model.h"
#include "support/ui/focus_keeper.h"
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
    // Every card is built afresh, so the focused control's namesake in the new cards takes the focus over.
    const FocusKeeper focus(this);
    const QString focusedName = focus.noted() != nullptr ? focus.noted()->objectName() : QString();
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
    showAddedWidgets(this);
    putInScreenOrder(this);
    focus.settle(focusHeirs(focus, focusedName));
}

QList<QWidget*> FirmwareLibraryPage::focusHeirs(const FocusKeeper& focus, const QString& focusedName)
{
    const auto shown = [this](const QString& name) -> QWidget* {
        for (QWidget* widget : findChildren<QWidget*>(name))
            if (canTakeFocus(widget))
                return widget;
        return nullptr;
    };
    const QString inspect = QStringLiteral("inspectZIP");
    const QString stop = QStringLiteral("stopVerification");
    const QString heading = QStringLiteral("archiveHeading");
    // A verification's controls hand the focus to each other: Inspect to Stop when it starts, back when it
    // ends, and the card's heading while a stopped run winds down.
    if (focusedName == inspect || focusedName == heading)
        return {shown(inspect), shown(stop), shown(heading)};
    if (focusedName == stop)
        return {shown(stop), shown(inspect), shown(heading)};
    // A link is found by its title; every other control has a name of its own.
    QList<QWidget*> heirs{focus.sameItemIn(this)};
    if (!focusedName.isEmpty() && focusedName != QStringLiteral("link"))
        heirs << shown(focusedName);
    heirs << shown(QStringLiteral("listingHeading"));
    return heirs;
}

void FirmwareLibraryPage::disappeared()
{
    controller_.pageDisappeared();
}

} // namespace velmo
