/*
 * Builds a DigitalPage over the fixture's workbench and checks it through its widgets. One test
 * checks that both modes' explanatory texts are shown and that their actions are disabled on a
 * short file. Another checks that whole-file result rows are built only while their group is open
 * and are rebuilt only when a new scan result arrives. A third checks that pressing Save report
 * again while its panel is asking says the save is still under way.
 */
#include "recording/ui/digital_page.h"

#include "digital/ui/panel_widgets.h"
#include "recording/recording_fixtures.h"

#include "common/press_while_panel_asks.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using DigitalPageTest = test::WorkbenchTest;

// The rows shown inside a whole-file group: they sit in one container once built.
int rowCount(DisclosureGroup* group)
{
    // A group that has not built its rows yet holds no items.
    if (group->content()->count() == 0)
        return 0;
    // All rows sit in the layout of the single container widget, so its item count is the row
    // count.
    return group->content()->itemAt(0)->widget()->layout()->count();
}

QWidget* firstRowText(DisclosureGroup* group)
{
    // Walks from the container through the first row's layout to that row's first widget; the
    // group must already hold its rows.
    return group->content()->itemAt(0)->widget()->layout()->itemAt(0)->layout()->itemAt(0)->widget();
}

bool showsLabel(const QWidget& page, const QString& text)
{
    // Only an exact match of a label's whole text counts.
    for (const QLabel* label : page.findChildren<QLabel*>())
        if (label->text() == text)
            return true;
    return false;
}

TEST_F(DigitalPageTest, CardsOfBothModesCarryTheirModesTexts)
{
    DigitalPage page(workbench);
    choose(files.silence(3.0, "short.wav"));
    for (const char* text : {
             "At least 12.64 seconds of audio are needed for this check.",
             "At least 5.04 seconds of audio are needed for this check.",
             "Search up to 15 seconds of this WAV. The program checks at most 48 timing candidates and shows "
             "messages only after CRC and parity agree. A timing pattern alone is not a decoded message.",
             "Search up to 7.5 seconds of this WAV. At most 24 FT4 positions are checked; readable messages "
             "require CRC and parity validation.",
             "Check consecutive 15-second sections from the start of this file. At most 40 sections are "
             "read; "
             "signals crossing a section boundary may be missed.",
             "Check consecutive 7.5-second sections from the start of this file, up to 80 sections. Signals "
             "crossing a section boundary may be missed.",
         })
        EXPECT_TRUE(showsLabel(page, text)) << text;
    // A 3 s file is below both the 12.64 s and the 5.04 s minimums, so every check, search and
    // scan button must be disabled.
    for (const char* button :
         {"checkFT8Sync", "checkFT4Sync", "searchFT8", "searchFT4", "scanFT8", "scanFT4"})
        EXPECT_FALSE(page.findChild<QPushButton*>(button)->isEnabled()) << button << " on a 3-s file";
}

TEST_F(DigitalPageTest, WholeFileRowsAreBuiltInsideTheOpenGroupAndOnlyForANewResult)
{
    DigitalPage page(workbench);
    choose(test::realRecording("191111_110130.wav"));
    ASSERT_TRUE(workbench.state.ft8.scan.result);
    auto* group = page.findChild<DisclosureGroup*>("ft8WholeFileResults");
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->isOpen());
    EXPECT_EQ(rowCount(group), 0) << "no rows while the group is closed";

    // Opening the group builds one row for each readable message of the scan result.
    group->findChild<QToolButton*>()->click();
    const int readable = static_cast<int>(workbench.state.ft8.scan.result->readableMessages().size());
    ASSERT_EQ(rowCount(group), readable);
    // The QPointer turns null if the row widget is deleted, which tells whether the rows were
    // rebuilt.
    const QPointer<QWidget> firstRow = firstRowText(group);
    ASSERT_TRUE(firstRow);

    // Typing in a manual-check field redraws the page but leaves the rows alone.
    QLineEdit* start = page.findChild<QLineEdit*>("ft8CandidateStart");
    start->setFocus();
    start->setText("1.2");
    // setText does not emit textEdited, so the signal is emitted by hand to act like a keystroke.
    emit start->textEdited("1.2");
    EXPECT_TRUE(firstRow) << "the first row survived the keystroke";

    // A new result brings its own rows.
    workbench.scanWholeRecording(DigitalSlotMode::ft8);
    // Starting a new scan removes the old rows at once; once the new result has settled, the rows
    // are built afresh and the old first row is gone.
    EXPECT_EQ(rowCount(group), 0);
    settle();
    EXPECT_EQ(rowCount(group), readable);
    EXPECT_FALSE(firstRow);
}

// Save report… of a whole-file scan pressed again while its panel asks: no second panel, and the press told
// on the button that the report's save is still under way.
TEST_F(DigitalPageTest, SaveReportPressedAgainWhileItsPanelAsksIsToldSo)
{
    DigitalPage page(workbench);
    choose(files.ft8Signal(15.0, "band.40m.wav"));
    ASSERT_TRUE(workbench.state.ft8.scan.result);
    // The page is shown and made active before the helper presses the button twice.
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    // The predicate tells the helper when the report's save is no longer under way.
    test::expectSecondPressToldWhilePanelAsks(
        *panels, page.findChild<QPushButton*>("saveFT8Report"),
        QStringLiteral("The save of the FT8 result report is still under way."),
        [&] { return !workbench.reportSave(DigitalSlotMode::ft8).underWay(); });
}

} // namespace
} // namespace velmo
