#include "support/ui/rows_near_view.h"

#include "common/accessible_events.h"
#include "common/focus_probe.h"
#include "common/scrolling_column.h"
#include "common/wait_until.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>

namespace velmo::rows_near_view_test
{
namespace
{

// A window 400 px tall scrolling a column of 60-px rows, each with its two buttons, between a button above
// the list and one below it.
class NearRowsList
{
  public:
    explicit NearRowsList(int count, bool shownFirst = true)
    {
        const test::ScrollingColumn scrolling(window);
        area = scrolling.area;
        QVBoxLayout* column = scrolling.column;
        above = new QPushButton("Above");
        column->addWidget(above);
        holder = new QWidget;
        auto* list = new QVBoxLayout(holder);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(4);
        column->addWidget(holder);
        near = new RowsNearView(holder);
        if (shownFirst)
            window.show();
        for (int i = 0; i < count; ++i) {
            auto* row = new QWidget(holder);
            row->setFixedHeight(60);
            auto* line = new QHBoxLayout(row);
            line->addWidget(new QPushButton(QStringLiteral("Edit %1").arg(i), row));
            line->addWidget(new QPushButton(QStringLiteral("Remove %1").arg(i), row));
            list->addWidget(row);
            rows << row;
        }
        below = new QPushButton("Below");
        column->addWidget(below);
        near->setRows(rows);
    }

    // The places of the rows shown as widgets.
    QList<int> shown() const
    {
        QList<int> places;
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i]->isVisibleTo(&window))
                places << i;
        return places;
    }

    void settle()
    {
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }

    QWidget window;
    QScrollArea* area;
    QPushButton* above;
    QPushButton* below;
    QWidget* holder;
    RowsNearView* near;
    QList<QWidget*> rows;
};

TEST(RowsNearView, ShowsTheRowsNearTheViewAndKeepsThePlaceOfTheOthers)
{
    NearRowsList list(60);
    list.settle();
    const QList<int> shown = list.shown();
    // The view is 400 px, rows 64 px apart: those within a view's height of it, and the last.
    EXPECT_LT(shown.size(), 20);
    EXPECT_TRUE(shown.contains(0));
    EXPECT_TRUE(shown.contains(59));
    EXPECT_FALSE(shown.contains(30));
    // Every row keeps its place: the list is as tall as with all rows shown.
    EXPECT_EQ(list.holder->height(), 60 * 60 + 59 * 4);
    EXPECT_EQ(list.rows[30]->y(), 30 * 64);

    // Scrolled to the middle, the rows there are shown before they are painted.
    list.area->verticalScrollBar()->setValue(list.rows[30]->y());
    EXPECT_TRUE(list.rows[30]->isVisible());
    EXPECT_TRUE(list.rows[33]->isVisible());
    list.settle();
    EXPECT_FALSE(list.rows[5]->isVisible());
}

TEST(RowsNearView, TabAndShiftTabVisitEveryRow)
{
    NearRowsList list(40);
    ASSERT_TRUE(test::activate(&list.window));
    list.settle();
    QStringList forward;
    for (int i = 0; i < 40; ++i)
        forward << QStringLiteral("Edit %1").arg(i) << QStringLiteral("Remove %1").arg(i);
    const QStringList visited = test::tabOrder(list.holder, list.above, 200);
    EXPECT_EQ(visited, forward);

    // From the button below the list, back up through every row.
    list.below->setFocus(Qt::TabFocusReason);
    QStringList backward;
    for (int i = 0; i < 80; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        backward << test::spokenName(QApplication::focusWidget());
    }
    std::reverse(forward.begin(), forward.end());
    EXPECT_EQ(backward, forward);
}

TEST(RowsNearView, ARevealedRowTakesTheFocus)
{
    NearRowsList list(40);
    ASSERT_TRUE(test::activate(&list.window));
    list.settle();
    QWidget* far = list.rows[25];
    ASSERT_TRUE(far->isHidden());
    list.near->reveal(far);
    auto* edit = far->findChild<QPushButton*>();
    edit->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(edit->hasFocus());
    // Its neighbours come with it, for the next Tab and Shift+Tab.
    EXPECT_TRUE(list.rows[24]->isVisible());
    EXPECT_TRUE(list.rows[26]->isVisible());
}

TEST(RowsNearView, ListBuiltAwayShowsOnlyTheRowsNearTheView)
{
    // Shown once the rows are in, as a kept page is: only the rows near the view are told as shown.
    NearRowsList list(80, false);
    test::AccessibleEvents events;
    list.window.show();
    list.settle();
    int shownRows = 0;
    for (const test::ToldEvent& event : events.told())
        if (event.type == QAccessible::ObjectShow && list.rows.contains(event.object.data()))
            ++shownRows;
    EXPECT_GE(shownRows, int(list.shown().size()));
    EXPECT_LT(shownRows, 25);
}

} // namespace
} // namespace velmo::rows_near_view_test
