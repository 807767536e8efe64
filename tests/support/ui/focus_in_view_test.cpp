#include "support/ui/focus_in_view.h"

#include "common/focus_probe.h"
#include "common/scrolling_column.h"
#include "common/wait_until.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

// A window 400 px tall scrolling a column of 120-px rows with an edit form among them: a field on top, a
// notes box of `notesHeight` and the form's two buttons at its foot.
class FormFixture
{
  public:
    FormFixture(int rowsBefore, int rowsAfter, int notesHeight)
    {
        keepFocusInView();
        const test::ScrollingColumn scrolling(window);
        area = scrolling.area;
        column = scrolling.column;
        for (int i = 0; i < rowsBefore; ++i)
            column->addWidget(row());
        form = new QWidget;
        auto* fields = new QVBoxLayout(form);
        field = new QLineEdit;
        fields->addWidget(field);
        auto* notes = new QWidget;
        notes->setFixedHeight(notesHeight);
        fields->addWidget(notes);
        save = new QPushButton("Save changes");
        fields->addWidget(save);
        fields->addWidget(new QPushButton("Cancel edit"));
        column->addWidget(form);
        for (int i = 0; i < rowsAfter; ++i)
            column->addWidget(row());
        window.show();
    }

    QWidget* row()
    {
        auto* row = new QPushButton("Edit contact");
        row->setFixedHeight(120);
        rows << row;
        return row;
    }

    QRect inView(QWidget* widget) const
    {
        return QRect(widget->mapTo(area->viewport(), QPoint()), widget->size());
    }
    bool wholeInView(QWidget* widget) const { return area->viewport()->rect().contains(inView(widget)); }

    QWidget window;
    QScrollArea* area;
    QVBoxLayout* column;
    QList<QWidget*> rows;
    QWidget* form;
    QLineEdit* field;
    QPushButton* save;
};

// A form the program opens arrives whole where it fits: the focus lands on its first field, and its buttons
// are in view with it, first, in the middle and last in the list. A form taller than the view shows its top
// first, with the focused field.
TEST(FocusInView, AFormOpenedArrivesWholeWhereItFits)
{
    struct Case {
        const char* where;
        int before;
        int after;
        int notes;
    };
    const Case cases[] = {{"first", 0, 8, 140},
                          {"middle", 4, 4, 140},
                          {"last", 8, 0, 140},
                          {"taller than the view", 4, 4, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        FormFixture fixture(c.before, c.after, c.notes);
        ASSERT_TRUE(test::activate(&fixture.window));
        bringFormIntoView(fixture.form);
        fixture.field->setFocus(Qt::TabFocusReason);
        // When the focus arrives, before anything later could scroll.
        EXPECT_TRUE(fixture.wholeInView(fixture.field));
        if (c.notes < 300) {
            EXPECT_TRUE(fixture.wholeInView(fixture.form)) << fixture.inView(fixture.form).bottom();
        } else {
            EXPECT_FALSE(fixture.wholeInView(fixture.save));
            EXPECT_LE(fixture.inView(fixture.form).top(), 12);
        }
    }
}

// Something above the form grows after its first scroll, with no focus move to scroll again: the form is
// shown whole once more when the layouts have settled.
TEST(FocusInView, AFormStaysWholeWhenARowAboveGrowsAfterTheFocusArrived)
{
    FormFixture fixture(8, 0, 140);
    ASSERT_TRUE(test::activate(&fixture.window));
    bringFormIntoView(fixture.form);
    fixture.field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(fixture.wholeInView(fixture.form));
    QTimer::singleShot(0, [&] { fixture.rows.last()->setFixedHeight(400); });
    ASSERT_TRUE(test::waitUntil([&] { return fixture.rows.last()->height() == 400; }));
    EXPECT_TRUE(test::waitUntil([&] { return fixture.wholeInView(fixture.form); }))
        << fixture.inView(fixture.form).bottom() << " in " << fixture.area->viewport()->height();
    EXPECT_EQ(QApplication::focusWidget(), fixture.field);
}

// A form not asked to arrive whole shows only the focused control, as any other focus move does.
TEST(FocusInView, AFocusMoveShowsOnlyTheControlItLandsOn)
{
    FormFixture fixture(8, 0, 140);
    ASSERT_TRUE(test::activate(&fixture.window));
    fixture.field->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(fixture.wholeInView(fixture.field));
    EXPECT_FALSE(fixture.wholeInView(fixture.save));
}

} // namespace

namespace
{

// A scroll area that is itself the window (a page shown on its own) follows the focus too.
TEST(FocusInView, AScrollAreaThatIsTheWindowFollowsTheFocus)
{
    keepFocusInView();
    QScrollArea window;
    window.resize(300, 200);
    window.setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    QList<QPushButton*> buttons;
    for (int i = 0; i < 12; ++i) {
        buttons << new QPushButton(QStringLiteral("Button %1").arg(i));
        buttons.last()->setFixedHeight(60);
        column->addWidget(buttons.last());
    }
    window.setWidget(content);
    ASSERT_TRUE(test::activate(&window));
    buttons.last()->setFocus(Qt::TabFocusReason);
    const QRect shown(buttons.last()->mapTo(window.viewport(), QPoint()), buttons.last()->size());
    EXPECT_TRUE(window.viewport()->rect().contains(shown)) << shown.y();
}

} // namespace
