/*
 * Tests that holding or keeping the focus over a rebuild of a page's rows moves the keyboard focus
 * at most once, to the control chosen, instead of letting Qt pass it through every later button.
 * RowsFixture builds a sidebar button and a page of keyed contact rows, and can refill those rows.
 * Each parameterised case focuses one control, runs a redraw while a FocusMoves records each focus
 * arrival, turns the event loop, then checks the arrivals and where the focus ended. Further tests
 * check the Tab order after a hold, nested holds, and the operator's own Tab out of a held
 * control.
 */
#include "support/ui/focus_keeper.h"
#include "support/ui/page.h"

#include "common/focus_moves.h"
#include "common/focus_probe.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace velmo;
using velmo::test::FocusMoves;

namespace
{

// A window with a sidebar button before a page; the page has a heading, a list of rows whose "Edit" and
// "Remove" act on one contact each, and a "Start" / "Stop" pair after them, so Qt's own hand-over from a
// row passes every later row's buttons, then wraps to the sidebar.
class RowsFixture
{
  public:
    RowsFixture()
    {
        auto* layout = new QHBoxLayout(&window);
        sidebar = new QPushButton("Pages");
        layout->addWidget(sidebar);
        page = new Page;
        layout->addWidget(page);
        auto* column = new QVBoxLayout(page);
        heading = new QLabel("Contacts");
        // Click focus keeps the heading out of the Tab chain, which is why the expected Tab order
        // below never passes "Contacts", while code can still give it the focus.
        heading->setFocusPolicy(Qt::ClickFocus);
        column->addWidget(heading);
        list = new QWidget;
        new QVBoxLayout(list);
        column->addWidget(list);
        start = new QPushButton("Start");
        stop = new QPushButton("Stop");
        // Stop starts switched off, so it is skipped by Tab until a case turns it on.
        stop->setEnabled(false);
        column->addWidget(start);
        column->addWidget(stop);
        fill({"K1AA", "K2BB", "K3CC"});
    }

    // Old rows hide and go on the next turn of the event loop, new rows take their place.
    void fill(const QStringList& calls)
    {
        // The old row widgets are hidden at once, but deleteLater keeps them alive until the event
        // loop turns; deleting the item frees only the layout entry, not the widget.
        while (QLayoutItem* item = list->layout()->takeAt(0)) {
            item->widget()->hide();
            item->widget()->deleteLater();
            delete item;
        }
        for (const QString& call : calls) {
            auto* row = new QWidget;
            // Each row is keyed by its call so that a rebuilt row for the same contact can be
            // matched to the one it replaces.
            setFocusItemKey(row, call);
            auto* buttons = new QHBoxLayout(row);
            for (const char* title : {"Edit", "Remove"}) {
                auto* button = new QPushButton(QString::fromLatin1(title));
                button->setObjectName(QString::fromLatin1(title));
                // Accessible names such as "Edit K1AA" are the names that control() and the
                // expected arrival lists use.
                button->setAccessibleName(QString::fromLatin1(title) + u' ' + call);
                buttons->addWidget(button);
            }
            list->layout()->addWidget(row);
        }
        showAddedWidgets(list);
        putInScreenOrder(page);
    }

    // Old rows still exist with the same names until they are deleted, so only a button that can
    // take the focus counts; the result is nullptr when none matches.
    QPushButton* control(const QString& spokenName) const
    {
        for (auto* button : window.findChildren<QPushButton*>())
            if (test::spokenName(button) == spokenName && canTakeFocus(button))
                return button;
        return nullptr;
    }

    QWidget window;
    QPushButton* sidebar;
    Page* page;
    QLabel* heading;
    QWidget* list;
    QPushButton* start;
    QPushButton* stop;
};

struct RebuildCase {
    const char* what;
    const char* focusedFirst;
    std::function<void(RowsFixture&)> redraw;
    QStringList arrivals; // the controls that take the focus during the redraw, in order
    QString focusedAfter;
};

void PrintTo(const RebuildCase& c, std::ostream* out)
{
    *out << c.what;
}

class FocusHoldTest : public ::testing::TestWithParam<RebuildCase>
{
};

TEST_P(FocusHoldTest, TheFocusMovesOnceToWhereItLandsOrNotAtAll)
{
    const RebuildCase& c = GetParam();
    RowsFixture fixture;
    ASSERT_TRUE(test::activate(&fixture.window));
    // The heading is a label, not a button, so control() cannot find it.
    QWidget* first = QString(c.focusedFirst) == "Contacts" ? static_cast<QWidget*>(fixture.heading)
                                                           : fixture.control(c.focusedFirst);
    ASSERT_NE(first, nullptr);
    first->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(first->hasFocus());

    // The recorder starts after the first focus has settled, so only moves made by the redraw are
    // counted.
    FocusMoves moves;
    c.redraw(fixture);
    // Several turns let the deferred deletions and any queued focus moves run before the results
    // are checked.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();

    EXPECT_EQ(moves.arrivals, c.arrivals) << c.what;
    EXPECT_EQ(test::spokenName(QApplication::focusWidget()), c.focusedAfter) << c.what;
}

// Rebuilds the rows under a keeper and settles on the same contact's control, else the heading.
void rebuildKeeping(RowsFixture& f, const QStringList& calls)
{
    const FocusKeeper focus(f.page);
    f.fill(calls);
    // The candidates are tried in order: the same contact's control in the new rows, then the
    // noted one, then the heading.
    focus.settle({focus.sameItemIn(f.list), focus.noted(), f.heading});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FocusHoldTest,
    ::testing::Values(
        // Without a hold, Qt's hand-over: the fault the hold is for, so the fixture shows it.
        RebuildCase{"rows rebuilt without a hold",
                    "Edit K1AA",
                    [](RowsFixture& f) {
                        f.fill({"K1AA", "K2BB", "K3CC"});
                        // As the old rows hide, Qt hands the focus to Edit K2BB, Edit K3CC and
                        // then Start before it is given back to Edit K1AA, which makes four
                        // arrivals.
                        giveFocus({f.control("Edit K1AA")});
                    },
                    {"Edit K2BB", "Edit K3CC", "Start", "Edit K1AA"},
                    "Edit K1AA"},
        RebuildCase{"rows rebuilt, the focus follows its contact",
                    "Edit K2BB",
                    [](RowsFixture& f) {
                        // A contact is added in front, yet the focus arrives only once, on the new
                        // row's Edit K2BB.
                        rebuildKeeping(f, {"K0ZZ", "K1AA", "K2BB", "K3CC"});
                    },
                    {"Edit K2BB"},
                    "Edit K2BB"},
        RebuildCase{"the focused contact is gone: its place is the heading",
                    "Remove K3CC",
                    [](RowsFixture& f) {
                        rebuildKeeping(f, {"K1AA", "K2BB"});
                    },
                    {"Contacts"},
                    "Contacts"},
        RebuildCase{"the heading stays: no focus event at all",
                    "Contacts",
                    [](RowsFixture& f) {
                        rebuildKeeping(f, {"K2BB", "K3CC"});
                    },
                    {},
                    "Contacts"},
        RebuildCase{"Start turns off while Stop turns on",
                    "Start",
                    [](RowsFixture& f) {
                        const FocusKeeper focus(f.page);
                        f.start->setEnabled(false);
                        f.stop->setEnabled(true);
                        focus.settle({f.stop});
                    },
                    {"Stop"},
                    "Stop"},
        RebuildCase{"a hold that nobody settles: on to the next Tab stop, never nowhere",
                    "Remove K3CC",
                    [](RowsFixture& f) {
                        const FocusHold hold(f.list);
                        // Item 2 is the K3CC row; when the hold ends unsettled, the focus goes on
                        // to the next Tab stop, Start.
                        f.list->layout()->itemAt(2)->widget()->hide();
                    },
                    {"Start"},
                    "Start"}),
    [](const ::testing::TestParamInfo<RebuildCase>& info) { return "case" + std::to_string(info.index); });

TEST(FocusHoldTabTest, TabMovesAsBeforeOnceTheHoldIsOver)
{
    RowsFixture fixture;
    ASSERT_TRUE(test::activate(&fixture.window));
    rebuildKeeping(fixture, {"K1AA", "K2BB"});
    // From Edit K1AA, Tab runs through the remaining rows and Start, skips the disabled Stop and
    // the heading, and wraps to Pages.
    EXPECT_EQ(test::tabOrder(&fixture.window, fixture.control("Edit K1AA")),
              QStringList({"Remove K1AA", "Edit K2BB", "Remove K2BB", "Start", "Pages"}));
}

TEST(FocusHoldTabTest, NestedHoldsKeepTheFocusUntilTheOuterEnds)
{
    RowsFixture fixture;
    ASSERT_TRUE(test::activate(&fixture.window));
    fixture.control("Edit K3CC")->setFocus(Qt::TabFocusReason);
    FocusMoves moves;
    {
        const FocusHold outer(fixture.page);
        {
            const FocusHold inner(fixture.list);
            fixture.list->layout()->itemAt(2)->widget()->hide();
        }
        // The inner hold has ended, but the outer one still covers the page, so the focus has not
        // moved yet.
        EXPECT_TRUE(moves.arrivals.isEmpty());
    }
    // When the outer hold ends, the hidden K3CC row's focus moves once, to Start.
    EXPECT_EQ(moves.arrivals, QStringList({"Start"}));
}

// A hold that spans work keeps a switched-off button's focus against Qt's hand-over, but the operator's own
// Tab still moves it on.
TEST(FocusHoldTabTest, TheOperatorsTabLeavesAHeldControl)
{
    RowsFixture fixture;
    ASSERT_TRUE(test::activate(&fixture.window));
    fixture.start->setFocus(Qt::TabFocusReason);
    const FocusHold hold(fixture.start);
    fixture.start->setEnabled(false);
    ASSERT_TRUE(fixture.start->hasFocus());
    FocusMoves moves;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Stop is disabled, so Tab from Start wraps straight to the sidebar's Pages button.
    EXPECT_EQ(moves.arrivals, QStringList({"Pages"}));
}

} // namespace
