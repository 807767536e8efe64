#include "app/ui/page_table.h"

#include "app/ui/help_page.h"
#include "app/window_model.h"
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
    case AppPage::station:
        // The CAT pages fill the links: currentObservation from the window's current observation and
        // catStudio with the CAT Studio page's fields.
        return new StationPage(context.model.defaults(), context.model.station, context.model.presetStore,
                               context.model.shell, StationCATLinks{}, context.actions, parent);
    case AppPage::help:
        return new HelpPage(context.model.defaults(), parent);
    case AppPage::dx:
    case AppPage::digital:
    case AppPage::logbook:
    case AppPage::radioScreen:
    case AppPage::connection:
    case AppPage::network:
    case AppPage::telemetry:
    case AppPage::cat:
    case AppPage::firmware:
        break;
    }
    return new EmptyPage(page, parent);
}

} // namespace velmo
