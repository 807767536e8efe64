/*
 * Maps each AppPage to the widget that shows it, wiring the page to the parts of the window model
 * it needs through the PageContext. makePage is the single factory. The CW and voice pages become
 * a fixed planned card, and most others take one controller. The Station, DX Cluster and FT8/FT4
 * pages get callbacks that reach into other controllers, so those controllers must outlive the
 * pages. Any value the switch does not return for falls through to an EmptyPage that shows only
 * its title.
 */
#include "app/ui/page_table.h"

#include "app/ui/help_page.h"
#include "app/window_model.h"
#include "cat/ui/cat_connection_page.h"
#include "cat/ui/cat_studio_page.h"
#include "cat/ui/telemetry_page.h"
#include "dxcluster/ui/dx_cluster_page.h"
#include "live/ui/live_receive_cards.h"
#include "logbook/ui/logbook_page_view.h"
#include "maintenance/ui/firmware_library_page.h"
#include "maintenance/ui/network_check_page.h"
#include "maintenance/ui/radio_screen_page.h"
#include "operating/ui/hunt_panel.h"
#include "operating/ui/operating_message_actions.h"
#include "operating/ui/reply_panel.h"
#include "recording/ui/cycle_workspace_card.h"
#include "recording/ui/digital_page.h"
#include "station/ui/station_page.h"
#include "support/ui/page_frame.h"
#include "support/ui/style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmo
{

namespace
{

// The planned pages are a fixed card; wrapped so the window handles every page alike.
class PlannedPage : public Page
{
  public:
    // Zero margins, so the planned card sits where any other page's content would.
    PlannedPage(AppPage page, QWidget* parent) : Page(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(plannedPage(page));
    }
};

// The FT8 / FT4 page as an operating position: the live receive cards, the decoded-cycle workspace, the hunt
// and reply panels, all over the window's operating state; the message rows' logbook actions reach the
// Logbook through it.
Page* makeDigitalPage(PageContext& context, QWidget* parent)
{
    WindowModel& model = context.model;
    DigitalRecordingWorkbench& recording = model.recording;
    // Built once and shared by the live cards and the workspace. The lambda captures the workbench
    // by reference, so a row's receive-frequency action writes straight into the window model's
    // recording state.
    const CycleMessageActions rowActions = operatingMessageActions(
        model.operating, [&recording](double hz) { recording.setReceiveAudioHz(hz); });
    // Made first because the cards struct below is filled from its panels and cards.
    auto* live = new LiveReceiveCards(model.live, model.clockCheck, model.audioCard, model.digitalSelection,
                                      rowActions);
    auto* workspace = new CycleWorkspaceCard(recording, rowActions);
    auto* hunt = new HuntPanel(model.operating);
    auto* reply = new ReplyPanel(model.operating);
    DigitalPageCards cards;
    cards.workspace = workspace;
    cards.livePanel = live->livePanel();
    // A callback rather than a value, so DigitalPage asks each time where the live panel belongs
    // instead of fixing it at build time.
    cards.livePanelAbove = [live] { return live->livePanelAbove(); };
    // These four cards are placed, in this order, ahead of the WAV inspection part of the page.
    cards.beforeWAVInspection = {card(hunt), card(reply), live->timingCard(), live->audioCard()};
    // Refreshes all four parts in turn. The lambda keeps raw pointers, so it relies on those
    // widgets living as long as the page.
    cards.refresh = [live, workspace, hunt, reply] {
        live->refresh();
        workspace->refresh();
        hunt->refresh();
        reply->refresh();
    };
    // Only the live cards react to the page appearing and leaving; the other parts just refresh.
    cards.appear = [live] { live->pageAppeared(); };
    cards.leave = [live] { live->pageLeft(); };
    auto* page = new DigitalPage(recording, std::move(cards), parent);
    // The cards struct hands over only some of its panels, so the live object itself is parented
    // to the page, which then owns and deletes it.
    live->setParent(page);
    live->redrawOn(*page);
    // The live panel moves the Rx cursor in the shared field itself; the whole page follows it.
    QObject::connect(live, &LiveReceiveCards::receiveAudioHzChanged, page, &DigitalPage::refresh);
    return page;
}

} // namespace

// Shows only the page's title, as a title3 heading.
EmptyPage::EmptyPage(AppPage page, QWidget* parent) : Page(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(title(page), this);
    heading->setObjectName("emptyPageTitle");
    Style::title3(heading);
    layout->addWidget(heading);
}

// parent may be null; MainWindow builds with no parent and reparents the page into its host
// afterwards.
Page* makePage(AppPage page, PageContext& context, QWidget* parent)
{
    switch (page) {
    case AppPage::cw:
    case AppPage::voice:
        return new PlannedPage(page, parent);
    case AppPage::station: {
        CATWindowController& cat = context.model.cat;
        // The observation is read through a callback on each use, so the Station page sees the
        // current one; the studio is passed by pointer, and both depend on the CAT controller
        // outliving the page.
        const StationCATLinks links{[&cat] { return cat.currentObservation(); }, &cat.studio()};
        return new StationPage(context.model.defaults(), context.model.station, context.model.presetStore,
                               context.model.presetActions, context.model.shell, links, context.actions,
                               parent);
    }
    case AppPage::connection:
        return new CATConnectionPage(context.model.cat, parent);
    case AppPage::telemetry:
        return new TelemetryPage(context.model.cat, context.actions, parent);
    case AppPage::cat:
        return new CATStudioPage(context.model.cat, parent);
    case AppPage::help:
        return new HelpPage(context.model.defaults(), parent);
    case AppPage::digital:
        return makeDigitalPage(context, parent);
    case AppPage::logbook:
        return new LogbookPageView(context.model.logbook, parent);
    case AppPage::dx: {
        // The Logbook's loaded contacts, its look-up and its draft entry.
        LogbookWindowController& controller = context.model.logbook;
        // Four callbacks over the Logbook controller, all capturing it by reference. The contacts
        // are fetched fresh on each call; the last one is true once the contacts' read state is
        // past notRead, whatever the count.
        const DXClusterLogbookLinks logbook{
            [&controller] { return controller.state.logbookContacts; },
            [&controller](const QString& call) { controller.findDecodedCallInLogbook(call); },
            [&controller](const QString& call, std::optional<qint64> frequencyHz, const QString& mode,
                          const QString& source) {
                controller.prepareLogbookDraft(call, frequencyHz, mode, source);
            },
            [&controller] { return controller.contactsRead() != StoredRead::notRead; }};
        return new DXClusterPage(context.model.dxCluster, *context.model.dxConnection, context.model.shell,
                                 logbook, parent);
    }
    case AppPage::network:
        return new NetworkCheckPage(context.model.networkCheck, parent);
    case AppPage::firmware:
        return new FirmwareLibraryPage(context.model.firmware, parent);
    case AppPage::radioScreen:
        return new RadioScreenPage(context.model.defaults(), context.model.radioScreen, parent);
    }
    // Reached for any page value the switch above does not return for.
    return new EmptyPage(page, parent);
}

} // namespace velmo
