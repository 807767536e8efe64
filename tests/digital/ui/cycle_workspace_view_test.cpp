/*
 * Drives CycleWorkspaceView inside a shown page and checks which of its named parts appear for a
 * given content. It also checks that reselecting restyles the existing cycle buttons instead of
 * replacing them. Finally, the waterfall, the RX slider and a message row must each emit
 * receiveAudioHzChosen with the expected frequency. build() must run before page or view is used;
 * tests then feed content through setContent and find parts by object name.
 */
#include "digital/ui/cycle_workspace_view.h"

#include "common/quiet_band_waterfall.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace velmo
{
namespace
{

// The view as a page holds it: in a layout over a stretch, on a shown window.
class CycleWorkspaceViewTest : public ::testing::Test
{
  protected:
    void build(const CycleWorkspaceLayout& layout)
    {
        // Resetting page destroys any earlier page together with the layout and view it parents,
        // so build can run again within one test.
        page = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(page.get());
        view = new CycleWorkspaceView(layout, {});
        column->addWidget(view);
        // The stretch below the view takes the spare height of the 1200-point page.
        column->addStretch(1);
        page->resize(900, 1200);
        page->show();
    }

    // isVisibleTo is judged relative to the page, so a part reads as hidden when it, or any
    // ancestor up to the page, is hidden.
    bool shown(const char* name) const { return page->findChild<QWidget*>(name)->isVisibleTo(page.get()); }

    std::unique_ptr<QWidget> page;
    CycleWorkspaceView* view = nullptr;
};

CycleWorkspaceContent threeCycles(std::int64_t selected)
{
    CycleWorkspaceContent content;
    // Each entry takes the label, the label plus " name" (checked later as the button's accessible
    // name), and the label again.
    for (const char* label : {"Cycle 1 · 0", "Cycle 2 · 1", "Cycle 3 · pending"})
        content.cycles.push_back({label, QString(label) + " name", label});
    content.selectedCycle = selected;
    return content;
}

TEST_F(CycleWorkspaceViewTest, EachPartShowsOnlyWithItsContentAndTheViewHidesWithNeither)
{
    build({});
    view->setContent({});
    EXPECT_FALSE(view->isVisibleTo(page.get())) << "a shown empty view would leave a gap in its page";
    CycleWorkspaceContent content = threeCycles(-1);
    view->setContent(content);
    EXPECT_TRUE(view->isVisibleTo(page.get()));
    EXPECT_TRUE(shown("cycleButtonRow"));
    // Cycles without showsSelectedCycle show only the button row. showsSelectedCycle without
    // cycles shows only the band activity column.
    EXPECT_FALSE(shown("bandActivityColumn"));
    content.showsSelectedCycle = true;
    content.cycles.clear();
    view->setContent(content);
    EXPECT_FALSE(shown("cycleButtonRow"));
    EXPECT_TRUE(shown("bandActivityColumn"));
}

TEST_F(CycleWorkspaceViewTest, TheRxRowHidesWithTheWaterfallOnlyWhereTheLayoutPutsItThere)
{
    // Both layouts get a freshly built page, since build replaces the previous one on each pass.
    for (const bool withWaterfall : {true, false}) {
        CycleWorkspaceLayout layout;
        layout.rxRowWithWaterfall = withWaterfall;
        build(layout);
        CycleWorkspaceContent content = threeCycles(0);
        content.showsSelectedCycle = true;
        view->setContent(content);
        EXPECT_FALSE(shown("cycleWaterfall"));
        // Without a waterfall, the RX slider shows only in the layout that keeps it off the
        // waterfall row. With a waterfall, it shows in both layouts.
        EXPECT_EQ(shown("rxSlider"), !withWaterfall);
        const WAVWaterfall waterfall = test::quietBandWaterfall();
        content.waterfall = &waterfall;
        view->setContent(content);
        EXPECT_TRUE(shown("cycleWaterfall"));
        EXPECT_TRUE(shown("rxSlider"));
    }
}

TEST_F(CycleWorkspaceViewTest, AMovedSelectionRestylesTheSameButtonsWhichReportTheirIndex)
{
    CycleWorkspaceLayout layout;
    layout.selectedButtonStyle = "QPushButton { font-weight: 600; }";
    build(layout);
    view->setContent(threeCycles(0));
    const QList<QPushButton*> before = view->findChildren<QPushButton*>("cycleButton");
    ASSERT_EQ(before.size(), 3);
    view->setContent(threeCycles(2));
    const QList<QPushButton*> after = view->findChildren<QPushButton*>("cycleButton");
    // Same pointers as before: the new selection restyles the three buttons in place rather than
    // rebuilding them.
    EXPECT_EQ(after, before);
    EXPECT_EQ(after[2]->styleSheet(), layout.selectedButtonStyle);
    EXPECT_TRUE(after[2]->property("selectedCycle").toBool());
    EXPECT_FALSE(after[0]->property("selectedCycle").toBool());
    EXPECT_EQ(after[1]->accessibleName(), "Cycle 2 · 1 name");

    QSignalSpy chosen(view, &CycleWorkspaceView::cycleChosen);
    after[1]->click();
    ASSERT_EQ(chosen.size(), 1);
    // The signal carries the clicked button's index, 1 for the second button.
    EXPECT_EQ(chosen[0][0].toInt(), 1);
}

TEST_F(CycleWorkspaceViewTest, TheWaterfallTheSliderAndARowEachChooseTheReceiveFrequency)
{
    build({});
    CycleWorkspaceContent content = threeCycles(0);
    content.showsSelectedCycle = true;
    const WAVWaterfall waterfall = test::quietBandWaterfall();
    content.waterfall = &waterfall;
    content.receiveAudioHz = 1234;
    content.rows = {{0, "0.50 s", 1650.0, "CQ Q1ABC FN42", std::nullopt}};
    view->setContent(content);
    // 1234 Hz shows as slider value 123, one step per 10 Hz. The same scale makes setValue(140)
    // below choose 1400 Hz.
    EXPECT_EQ(page->findChild<QSlider*>("rxSlider")->value(), 123);

    QSignalSpy chosen(view, &CycleWorkspaceView::receiveAudioHzChosen);
    auto* waterfallView = page->findChild<QWidget*>("cycleWaterfall");
    waterfallView->setFixedWidth(800);
    // Lets the fixed 800-point width take effect before clicking, so x = 200 is a quarter of the
    // way across; that point is expected to choose 1150 Hz.
    QTest::qWait(20);
    QTest::mouseClick(waterfallView, Qt::LeftButton, {}, QPoint(200, 50));
    page->findChild<QSlider*>("rxSlider")->setValue(140);
    page->findChild<QPushButton*>("messageButton")->click();
    // Three emissions, in the order of the actions: the waterfall click, then the slider, then the
    // row's 1650 Hz.
    ASSERT_EQ(chosen.size(), 3);
    EXPECT_EQ(chosen[0][0].toDouble(), 1150.0);
    EXPECT_EQ(chosen[1][0].toDouble(), 1400.0);
    EXPECT_EQ(chosen[2][0].toDouble(), 1650.0);
}

} // namespace
} // namespace velmo
