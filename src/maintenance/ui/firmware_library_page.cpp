#include "maintenance/ui/firmware_library_page.h"

#include "maintenance/firmware/firmware_library_controller.h"
#include "maintenance/firmware/firmware_library_texts.h"
#include "maintenance/ui/firmware_library_cards.h"
#include "radio/radio_model.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/going_away.h"
#include "support/ui/page_frame.h"

#include <QLayoutItem>
#include <QProgressBar>
#include <QVBoxLayout>
#include <functional>
#include <vector>

namespace velmo
{

namespace
{

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// What each card shows apart from a running check's progress: a card is rebuilt only when that changes.
// The window redraws the page every few seconds and progress reports come many times a second; a card
// rebuilt under the focus hands it to the namesake in the new card, and a screen reader speaks that control
// again every time.
QStringList archiveShown(const FirmwareLibraryController& controller)
{
    const FirmwareLibraryState& state = controller.state();
    return {QStringLiteral("archive"),
            controller.modelID(),
            QString::number(state.firmwareVerificationGeneration),
            flag(state.verificationRunning()),
            flag(state.verificationRunning() && state.firmwareVerificationCancellation->isCancelled()),
            state.firmwareVerificationStatus,
            state.firmwareArchiveStatus,
            flag(state.firmwareVerification.has_value()),
            flag(state.firmwareArchiveInventory.has_value())};
}

QStringList imageShown(const FirmwareLibraryController& controller)
{
    const FirmwareLibraryState& state = controller.state();
    return {QStringLiteral("image"), controller.modelID(), QString::number(state.firmwareImageGeneration),
            state.firmwareImageStatus, flag(state.firmwareImageLayout.has_value())};
}

// A card that leaves: the clicked button may be inside it, so it goes on the next turn of the event loop.
void retire(QLayoutItem* item)
{
    if (QWidget* old = item->widget()) {
        removeLater(old);
    }
    delete item;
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

void FirmwareLibraryPage::redraw()
{
    const QString modelID = controller_.modelID();
    const std::optional<FirmwareCatalogEntry> listing = FirmwareCatalog::entry(modelID);
    struct Card {
        QStringList shown;
        std::function<QWidget*()> build;
    };
    std::vector<Card> cards{{{QStringLiteral("listing"), modelID},
                             [&] { return FirmwareLibraryCards::listingCard(modelID, listing); }}};
    if (listing && listing->publishedSHA256)
        cards.push_back({archiveShown(controller_),
                         [&] { return FirmwareLibraryCards::archiveCard(controller_, *listing); }});
    if (RadioModel::named(modelID).readsCardImages)
        cards.push_back(
            {imageShown(controller_), [this] { return FirmwareLibraryCards::imageCard(controller_); }});
    QList<QStringList> shown;
    for (const Card& card : cards)
        shown << card.shown;
    if (shown != shownCards_)
        rebuild(shown, [&](int i) { return cards[std::size_t(i)].build(); });
    if (progress_ != nullptr)
        FirmwareLibraryCards::showProgress(progress_, controller_.state());
}

void FirmwareLibraryPage::rebuild(const QList<QStringList>& shown, const std::function<QWidget*(int)>& build)
{
    // A rebuilt card's controls are new: the focused control's namesake in it takes the focus over, and a
    // control of a card that stays keeps it.
    const FocusKeeper focus(this);
    const QString focusedName = focus.noted() != nullptr ? focus.noted()->objectName() : QString();
    while (cards_->count() > shown.size())
        retire(cards_->takeAt(cards_->count() - 1));
    for (int i = 0; i < shown.size(); ++i) {
        if (i < shownCards_.size() && i < cards_->count() && shownCards_[i] == shown[i])
            continue;
        if (i < cards_->count())
            retire(cards_->takeAt(i));
        cards_->insertWidget(i, build(i));
    }
    shownCards_ = shown;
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
