#include "app/ui/page_table.h"

#include "app/ui/help_page.h"
#include "app/window_model.h"
#include "cat/ui/cat_connection_page.h"
#include "cat/ui/cat_studio_page.h"
#include "cat/ui/telemetry_page.h"
#include "logbook/ui/logbook_page_view.h"
#include "dxcluster/ui/dx_cluster_page.h"
#include "maintenance/ui/firmware_library_page.h"
#include "maintenance/ui/network_check_page.h"
#include "maintenance/ui/radio_screen_page.h"
#include "live/ui/live_receive_cards.h"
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
    PlannedPage(AppPage page, QWidget* parent) : Page(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(plannedPage(page));
    }
};

// The FT8 / FT4 page with the live receive cards. The logbook actions of the message rows join once the
// Logbook subsystem is part of the window; the reply planner's once the operating panels are.
Page* makeDigitalPage(PageContext& context, QWidget* parent)
{
    WindowModel& model = context.model;
    auto* live = new LiveReceiveCards(model.live, model.clockCheck, model.audioCard,
                                      model.recording.state.selectedReceiveAudioHz, CycleMessageActions{});
    DigitalPageCards cards;
    cards.livePanel = live->livePanel();
    cards.livePanelAbove = [live] { return live->livePanelAbove(); };
    cards.beforeWAVInspection = {live->timingCard(), live->audioCard()};
    cards.refresh = [live] { live->refresh(); };
    cards.leave = [live] { live->pageLeft(); };
    auto* page = new DigitalPage(model.recording, std::move(cards), parent);
    live->setParent(page);
    return page;
}

} // namespace

EmptyPage::EmptyPage(AppPage page, QWidget* parent) : Page(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(title(page), this);
    heading->setObjectName("emptyPageTitle");
    Style::title3(heading);
    layout->addWidget(heading);
}

Page* makePage(AppPage page, PageContext& context, QWidget* parent)
{
    switch (page) {
    case AppPage::cw:
    case AppPage::voice:
        return new PlannedPage(page, parent);
    case AppPage::station: {
        CATWindowController& cat = context.model.cat;
        const StationCATLinks links{[&cat] { return cat.currentObservation(); }, &cat.studio()};
        return new StationPage(context.model.defaults(), context.model.station, context.model.presetStore,
                               context.model.shell, links, context.actions, parent);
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
        const DXClusterLogbookLinks logbook{
            [&controller] { return controller.state.logbookContacts; },
            [&controller](const QString& call) { controller.findDecodedCallInLogbook(call); },
            [&controller](const QString& call, std::optional<qint64> frequencyHz, const QString& mode,
                          const QString& source) { controller.prepareLogbookDraft(call, frequencyHz, mode, source); }};
        return new DXClusterPage(context.model.dxCluster, *context.model.dxConnection, context.model.shell, logbook,
                                 parent);
    }
    case AppPage::network:
        return new NetworkCheckPage(context.model.networkCheck, parent);
    case AppPage::firmware:
        return new FirmwareLibraryPage(context.model.firmware, parent);
    case AppPage::radioScreen:
        return new RadioScreenPage(context.model.defaults(), context.model.radioScreen, parent);
    }
    return new EmptyPage(page, parent);
}

} // namespace velmo
