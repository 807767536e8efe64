// The window builds every page once and keeps it while another shows; shown again, a page is redrawn. What it
// then shows must be what a page built afresh over the same state shows, whatever changed while it was away;
// meanwhile it draws nothing and the accessibility bus hears nothing of it.
#include "app/ui/main_window.h"
#include "app/ui/own_files.h"
#include "app/ui/page_table.h"
#include "app/ui/shown_state.h"
#include "app/ui/told_texts.h"
#include "maintenance/screen/radio_screen_window.h"

#include "common/wait_until.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace velmo::kept_pages_test
{
namespace
{

struct AwayChange {
    const char* name;
    std::function<void(MainWindow&)> apply; // what changes while another page shows
};

const AwayChange changes[] = {
    {"NothingChanged", [](MainWindow&) {}},
    {"AnotherRadioModel", [](MainWindow& window) { window.selectRadioModel(QStringLiteral("X6100")); }},
    // What each page keeps of its own, changed from elsewhere (another window, a delivery).
    {"PagesOwnStates",
     [](MainWindow& window) {
         WindowModel& model = window.model();
         model.cat.studio().frameHex = QStringLiteral("FE FE 88 E0 03 FD");
         model.cat.studioChanged();
         model.cat.setReadSMeter(!model.cat.state().readSMeter);
         model.networkCheck.setAddress(QStringLiteral("192.0.2.7"));
         RadioScreenSettings::setIPv4(QStringLiteral("192.0.2.9"), model.defaults());
         model.dxCluster.dxHost = QStringLiteral("cluster.example");
         model.dxCluster.dxCall = QStringLiteral("Q4TST");
     }},
};

struct KeptCase {
    AppPage page;
    const AwayChange* change;
};

std::vector<KeptCase> keptCases()
{
    std::vector<KeptCase> cases;
    for (const AppPage page : allAppPages())
        for (const AwayChange& change : changes)
            cases.push_back({page, &change});
    return cases;
}

void PrintTo(const KeptCase& c, std::ostream* os)
{
    *os << title(c.page).toStdString() << ' ' << c.change->name;
}

class KeptPage : public ::testing::TestWithParam<KeptCase>
{
  protected:
    test::OwnFiles files;
    std::unique_ptr<MainWindow> window = test::shownWindow(files.defaults);
};

TEST_P(KeptPage, ShowsWhatAFreshPageShows)
{
    const AppPage page = GetParam().page;
    const AppPage elsewhere = page == AppPage::help ? AppPage::station : AppPage::help;
    window->showPage(page);
    QCoreApplication::processEvents();
    Page* kept = window->currentPage();
    window->showPage(elsewhere);
    QCoreApplication::processEvents();
    ASSERT_TRUE(kept->isHidden());

    {
        const test::HeardOnBus bus;
        GetParam().change->apply(*window);
        QCoreApplication::processEvents();
        EXPECT_EQ(test::HeardOnBus::inside(bus.sent(), kept), QStringList()) << "drawn while away";
        EXPECT_EQ(test::HeardOnBus::inside(bus.heard(), kept), QStringList()) << "heard while away";
    }
    window->showPage(page);
    QCoreApplication::processEvents();
    ASSERT_EQ(window->currentPage(), kept); // not built again

    PageContext context{window->model(), *window};
    const std::unique_ptr<Page> fresh(makePage(page, context, nullptr));
    test::expectSameShownState(kept, fresh.get());
}

// The pages built ahead at start, out of sight, are heard of by no one: the bus hears of the page shown only.
TEST(KeptPagesAtStart, TheStartTellsOfThePageShownOnly)
{
    test::OwnFiles files;
    const test::HeardOnBus bus;
    const std::unique_ptr<MainWindow> window = test::shownWindow(files.defaults);
    const auto built = [&] {
        QList<Page*> pages;
        for (Page* page : window->findChildren<Page*>())
            if (page->objectName() == QLatin1String("page"))
                pages << page;
        return pages;
    };
    ASSERT_TRUE(test::waitUntil([&] { return built().size() == allAppPages().size(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(test::HeardOnBus::inside(bus.heard(), window->currentPage()).isEmpty())
        << bus.sent().size() << " sent, " << bus.heard().size() << " heard";
    for (Page* page : built()) {
        if (page != window->currentPage()) {
            EXPECT_EQ(test::HeardOnBus::inside(bus.heard(), page), QStringList())
                << page->metaObject()->className();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPage, KeptPage, ::testing::ValuesIn(keptCases()), [](const auto& info) {
    std::string name = title(info.param.page).toStdString() + info.param.change->name;
    std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
    return name;
});

} // namespace
} // namespace velmo::kept_pages_test
