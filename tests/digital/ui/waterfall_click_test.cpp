// Both live waterfalls answer the same buttons: the rolling one (a plain waterfall view) and the cycle
// waterfall inside the cycle view.
#include "digital/ui/cycle_workspace_view.h"

#include "common/quiet_band_waterfall.h"

#include "common/wait_until.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace velmo::waterfall_click_test
{
namespace
{

// A waterfall on a shown window, 800 wide, and the spy of what its page hears from a click.
struct ShownWaterfall {
    std::unique_ptr<QWidget> page;
    // The widget the click is sent to, owned through page.
    QWidget* target = nullptr;
    // Declared after page, so the spy is destroyed first, before the widget whose signal it
    // watches.
    std::unique_ptr<QSignalSpy> chosen;
};

ShownWaterfall rolling(const WAVWaterfall& waterfall)
{
    ShownWaterfall shown;
    auto* view = new WAVWaterfallView;
    // The rolling view is its own page, and its released signal is what a click reports.
    shown.page.reset(view);
    view->setContent(waterfall, 1000, {});
    view->resize(800, 200);
    view->show();
    shown.target = view;
    shown.chosen = std::make_unique<QSignalSpy>(view, &WAVWaterfallView::released);
    return shown;
}

ShownWaterfall cycle(const WAVWaterfall& waterfall)
{
    ShownWaterfall shown;
    shown.page = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(shown.page.get());
    auto* view = new CycleWorkspaceView({}, {});
    column->addWidget(view);
    column->addStretch(1);
    CycleWorkspaceContent content;
    content.cycles.push_back({"Cycle 1 · 0", "Cycle 1 name", "cycle-1"});
    content.selectedCycle = 0;
    content.showsSelectedCycle = true;
    content.waterfall = &waterfall;
    content.receiveAudioHz = 1000;
    view->setContent(content);
    shown.page->resize(900, 1200);
    shown.page->show();
    // The waterfall is found by object name inside the cycle view and fixed at 800 points wide to
    // match the rolling view. That way the same click point lands at the same fraction of the
    // width.
    shown.target = shown.page->findChild<QWidget*>("cycleWaterfall");
    shown.target->setFixedWidth(800);
    shown.chosen = std::make_unique<QSignalSpy>(view, &CycleWorkspaceView::receiveAudioHzChosen);
    return shown;
}

TEST(WaterfallClick, OnlyThePrimaryButtonMovesTheCursorOnEitherLiveWaterfall)
{
    const WAVWaterfall waterfall = test::quietBandWaterfall();
    const struct {
        const char* view;
        ShownWaterfall (*make)(const WAVWaterfall&);
    } views[] = {{"rolling waterfall", rolling}, {"cycle waterfall", cycle}};
    const struct {
        const char* name;
        Qt::MouseButton button;
        bool chooses;
    } buttons[] = {
        {"left", Qt::LeftButton, true},
        {"right", Qt::RightButton, false},
        {"middle", Qt::MiddleButton, false},
    };
    for (const auto& v : views) {
        for (const auto& b : buttons) {
            // Each view and button pair gets a freshly built page, so its spy counts only that one
            // click.
            ShownWaterfall shown = v.make(waterfall);
            ASSERT_NE(shown.target, nullptr) << v.view;
            QWidget* page = shown.page.get();
            // Clicks only once the native window is exposed, and fails the case if that never
            // happens.
            ASSERT_TRUE(test::waitUntil([page] { return page->windowHandle()->isExposed(); })) << v.view;
            QTest::mouseClick(shown.target, b.button, {}, QPoint(200, 50));
            // Only the left button is expected to emit; the right and middle buttons must leave
            // the spy at zero.
            EXPECT_EQ(shown.chosen->size(), b.chooses ? 1 : 0) << v.view << ", " << b.name << " button";
        }
    }
}

} // namespace
} // namespace velmo::waterfall_click_test
