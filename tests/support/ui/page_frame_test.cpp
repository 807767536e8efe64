/*
 * Tests for the page-frame widgets. They check the action button's latest action and accessible
 * name, the planned-page text and symbol, which sidebar rows carry the planned dot, the card
 * texts, layout clearing, and theme icon names. Each widget is built directly and then inspected
 * through named child labels.
 */
#include "support/ui/accessible_action_button.h"
#include "support/ui/page_frame.h"
#include "support/ui/symbols.h"

#include "common/qt_printers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace velmo;

namespace
{

// Looks up a child label by object name. A missing label yields a placeholder naming it, so a
// failed comparison shows which label was absent instead of dereferencing null.
QString labelText(QWidget* root, const char* objectName)
{
    auto* label = root->findChild<QLabel*>(objectName);
    return label ? label->text() : QString("<missing %1>").arg(objectName);
}

TEST(AccessibleActionButtonTest, RunsTheLatestActionOnlyWhileEnabled)
{
    int first = 0;
    int second = 0;
    // The button starts disabled, so the click below must not run `first`.
    AccessibleActionButton button("Inspect FT8 at 0.50 s", "Inspect FT8 timing candidate at 0.500 seconds",
                                  false, [&] { ++first; });
    button.show();
    EXPECT_EQ(button.accessibleName(), "Inspect FT8 timing candidate at 0.500 seconds");
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(first, 0);

    // `configure` replaces the text, accessible name, enabled flag and action together; after it,
    // a click runs only the new action.
    button.configure("Inspect FT8 at 1.00 s", "Inspect FT8 timing candidate at 1.000 seconds", true,
                     [&] { ++second; });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(button.text(), "Inspect FT8 at 1.00 s");
    EXPECT_EQ(button.accessibleName(), "Inspect FT8 timing candidate at 1.000 seconds");
}

TEST(PageFrameTest, PlannedPageNamesThePage)
{
    std::unique_ptr<QWidget> page(plannedPage(AppPage::cw));
    EXPECT_EQ(labelText(page.get(), "plannedTitle"), "Planned for a later build");
    EXPECT_EQ(
        labelText(page.get(), "plannedSentence"),
        "CW Station will be enabled after its model-specific behavior and safety checks are implemented and "
        "verified.");
    // The icon label carries its symbol name as a dynamic property, which is what this test checks
    // rather than a rendered pixmap.
    auto* icon = page->findChild<QLabel*>("symbol");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->property("symbol").toString(), "waveform");
}

TEST(PageFrameTest, OnlyPlannedPagesCarryTheSidebarDot)
{
    for (const AppPage page : allAppPages()) {
        std::unique_ptr<QWidget> row(sidebarRow(page));
        EXPECT_EQ(labelText(row.get(), "sidebarTitle"), title(page));
        const bool hasDot = row->findChild<QLabel*>("plannedDot") != nullptr;
        // Only the `cw` and `voice` pages are expected to show the dot; the page title is streamed
        // so a failure names the row.
        EXPECT_EQ(hasDot, page == AppPage::cw || page == AppPage::voice) << title(page).toStdString();
    }
}

TEST(PageFrameTest, CardsShowTheirTexts)
{
    std::unique_ptr<NoticeCard> note(notice("Read-only", "Nothing is sent."));
    EXPECT_EQ(labelText(note.get(), "noticeTitle"), "Read-only");
    EXPECT_EQ(labelText(note.get(), "noticeBody"), "Nothing is sent.");
    std::unique_ptr<StatusCard> status(statusCard("Frequency", "14.074000 MHz", "dial.low", "Read 3 s ago"));
    // `setTexts` overwrites all four texts; the symbol argument is not checked here.
    status->setTexts("Mode", "USB", "waveform", "Read now");
    EXPECT_EQ(labelText(status.get(), "statusTitle"), "Mode");
    EXPECT_EQ(labelText(status.get(), "statusValue"), "USB");
    EXPECT_EQ(labelText(status.get(), "statusDetail"), "Read now");
}

TEST(PageFrameTest, ClearLayoutDeletesNestedRowsAndTheirWidgets)
{
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* row = new QHBoxLayout;
    QPointer<QLabel> inner = new QLabel("inner", &host);
    row->addWidget(inner);
    column->addLayout(row);
    QPointer<QLabel> outer = new QLabel("outer", &host);
    column->addWidget(outer);
    // The stretch is an item with no widget, so a count of 0 shows that spacers are removed too.
    column->addStretch();

    clearLayout(column);
    EXPECT_EQ(column->count(), 0);
    // `QPointer` turns null when its label is destroyed, so this proves that the nested row's
    // widget was deleted, not just detached.
    EXPECT_TRUE(inner.isNull()) << "a widget of an inner row was left behind";
    EXPECT_TRUE(outer.isNull());
    EXPECT_TRUE(host.findChildren<QLabel*>().isEmpty());
}

TEST(SymbolsTest, EveryPageSymbolHasAThemeIcon)
{
    for (const AppPage page : allAppPages())
        EXPECT_FALSE(themeIconName(symbol(page)).isEmpty()) << symbol(page).toStdString();
    // An unknown symbol yields an empty name.
    EXPECT_TRUE(themeIconName("no.such.symbol").isEmpty());
}

} // namespace
