#include "maintenance/ui/firmware_library_page.h"

#include "maintenance/firmware/firmware_library_controller.h"
#include "maintenance/firmware/firmware_library_texts.h"
#include "maintenance/ui/firmware_library_cards.h"
#include "radio/radio_model.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/page_frame.h"

#include <QLayoutItem>
#include <QProgressBar>
#include <QVBoxLayout>

namespace velmo
{

namespace
{

// What the cards show apart from the progress of a running check. Progress reports come many times a
// second: they only move the bar, so "Stop verification" is not rebuilt under the focus at each report
// (the focus would move to its namesake, spoken again every time).
QStringList shownState(const FirmwareLibraryController& controller)
{
    const FirmwareLibraryState& state = controller.state();
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    return {controller.modelID(),
            QString::number(state.firmwareVerificationGeneration),
            QString::number(state.firmwareImageGeneration),
            flag(state.verificationRunning()),
            flag(state.verificationRunning() && state.firmwareVerificationCancellation->isCancelled()),
            state.firmwareVerificationStatus,
            state.firmwareArchiveStatus,
            state.firmwareImageStatus,
            flag(state.firmwareVerification.has_value()),
            flag(state.firmwareArchiveInventory.has_value()),
            flag(state.firmwareImageLayout.has_value())};
}

} // namespace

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
    const QStringList shown = shownState(controller_);
    if (shown == shownState_ && progress_ != nullptr) {
        FirmwareLibraryCards::showProgress(progress_, controller_.state());
        return;
    }
    shownState_ = shown;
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
    progress_ = nullptr;
    for (int i = 0; i < cards_->count(); ++i)
        if (auto* bar =
                cards_->itemAt(i)->widget()->findChild<QProgressBar*>(QStringLiteral("verificationProgress")))
            progress_ = bar;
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
    // Every other control is found again by its name (a link by its title too).
    return {focus.namesakeIn(this), shown(QStringLiteral("listingHeading"))};
}

void FirmwareLibraryPage::disappeared()
{
    controller_.pageDisappeared();
}

} // namespace velmo
