// Nothing is told that did not change: each shared setter a page redraws through, called again with the
// texts it already shows, tells assistive technology nothing (Qt 6.4 tells every set of a name or a
// description, even of the text already there).
#include "support/ui/accessible_action_button.h"
#include "support/ui/accessible_text.h"
#include "support/ui/page_frame.h"
#include "support/ui/page_labels.h"
#include "support/ui/picker_label.h"
#include "support/ui/work_title.h"

#include "common/accessible_events.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

// A shown page holding one picker under its label, as the Logbook's radio note filter.
struct PickerPage {
    PickerPage()
    {
        auto* column = new QVBoxLayout(&page);
        column->addWidget(tiedLabel("Radio note filter", picker));
        column->addWidget(picker);
        page.show();
    }
    QWidget page;
    QComboBox* picker = new QComboBox;
};

TEST(ToldOnce, ARedrawWithTheSameTextsTellsNothing)
{
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* scan = new AccessibleActionButton("Scan", "Scan the recording", true, [] {});
    auto* status = new QLabel;
    auto* described = new QLabel;
    auto* picker = new QComboBox;
    auto* card = new StatusCard("Radio", "Connected", "checkmark", "G90");
    auto* working = new QPushButton;
    auto* title = new WorkTitle(working, "Check SSH", "Checking…");
    for (QWidget* widget : std::initializer_list<QWidget*>{scan, status, described, picker, card, working})
        column->addWidget(widget);
    column->addWidget(tiedLabel("Port", picker));
    page.show();

    const QList<PickerChoice> ports{{"Choose a port", QString()}, {"/dev/ttyUSB0", "/dev/ttyUSB0"}};
    struct Redraw {
        const char* what;
        QObject* told;
        std::function<void()> draw;
    };
    const Redraw redraws[] = {
        {"an action button's label, while its work runs", scan,
         [&] { scan->configure("Scan", "Scan the recording, 40 % done", false, [] {}); }},
        {"a status line", status, [&] { PageLabels::setText(status, "Checking SSH port 22…"); }},
        {"a name", described, [&] { syncAccessibleName(described, "Result"); }},
        {"a description", described, [&] { syncAccessibleDescription(described, "No answer"); }},
        {"a picker's rows and choice", picker, [&] { showChoices(picker, ports, "/dev/ttyUSB0"); }},
        {"a picker's label", picker, [&] { tiedLabel("Port", picker)->deleteLater(); }},
        {"a status card", card, [&] { card->setTexts("Radio", "Connected", "checkmark", "G90"); }},
        {"a button's working title", working, [&] { title->setWorking(false); }},
    };
    for (const Redraw& redraw : redraws) {
        SCOPED_TRACE(redraw.what);
        redraw.draw();
        test::AccessibleEvents events;
        redraw.draw();
        for (const test::ToldEvent& event : events.told())
            EXPECT_TRUE(event.type != QAccessible::NameChanged &&
                        event.type != QAccessible::DescriptionChanged &&
                        event.type != QAccessible::ValueChanged)
                << "told " << int(event.type) << " of " << event.object->metaObject()->className() << ": "
                << event.text.toStdString();
    }
}

// A picker's list that grows or shrinks below the chosen row keeps the choice without a word: emptied and
// filled again, the picker would tell its label's name and then the same value anew.
TEST(ToldOnce, APickersListChangedBelowItsChoiceTellsNothing)
{
    const PickerPage shown;
    QComboBox* picker = shown.picker;
    const QList<PickerChoice> few{{"All radios", 0}};
    const QList<PickerChoice> more{{"All radios", 0}, {"G90", 1}, {"X6100", 2}};
    showChoices(picker, few, 0);
    for (const QList<PickerChoice>* choices : {&more, &few, &more}) {
        test::AccessibleEvents events;
        showChoices(picker, *choices, 0);
        EXPECT_EQ(picker->count(), choices->size());
        EXPECT_EQ(picker->currentText(), QStringLiteral("All radios"));
        EXPECT_TRUE(events.namesOf(picker).isEmpty()) << events.namesOf(picker).join(" / ").toStdString();
    }
    // A new choice is told once, with its value.
    test::AccessibleEvents events;
    showChoices(picker, more, 2);
    EXPECT_EQ(events.namesOf(picker), QStringList{QStringLiteral("X6100")});
}

// A picker filled or refilled under a new choice tells the value it ends on, once, and none on the way: the
// first row a filling makes current, an emptied picker's nothing, a row moved as rows come or go above it.
TEST(ToldOnce, APickerPassesThroughNoValueItDoesNotEndOn)
{
    const QList<PickerChoice> none;
    const QList<PickerChoice> three{{"All radios", 0}, {"G90", 1}, {"X6100", 2}};
    const QList<PickerChoice> retitled{{"All radios", 0}, {"IC-705", 1}};
    const QList<PickerChoice> two{{"All radios", 0}, {"G90", 1}};
    const QList<PickerChoice> one{{"All radios", 0}};
    const QList<PickerChoice> renumbered{{"All radios", 0}, {"G90", 7}, {"X6100", 2}};
    const struct {
        const char* what;
        const QList<PickerChoice>& before;
        QVariant beforeChosen;
        const QList<PickerChoice>& after;
        QVariant chosen;
        MissingChoice missing;
        QStringList told;
        int current;
    } cases[] = {
        {"filled on its last row", none, {}, three, 2, MissingChoice::firstRow, {"X6100"}, 2},
        {"filled with no row chosen", none, {}, three, 9, MissingChoice::firstRow, {"All radios"}, 0},
        {"filled to show none", none, {}, three, 9, MissingChoice::none, {}, -1},
        {"its chosen row retitled", three, 1, retitled, 1, MissingChoice::firstRow, {"IC-705"}, 1},
        {"its chosen row gone, another chosen", three, 2, two, 1, MissingChoice::firstRow, {"G90"}, 1},
        {"its chosen row gone, none chosen", three, 2, one, 9, MissingChoice::firstRow, {"All radios"}, 0},
        {"another row chosen", three, 0, three, 2, MissingChoice::firstRow, {"X6100"}, 2},
        {"its chosen row given a new value", three, 1, renumbered, 7, MissingChoice::firstRow, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PickerPage shown;
        QComboBox* picker = shown.picker;
        showChoices(picker, c.before, c.beforeChosen);
        test::AccessibleEvents events;
        showChoices(picker, c.after, c.chosen, c.missing);
        EXPECT_EQ(events.namesOf(picker), c.told);
        EXPECT_EQ(picker->currentIndex(), c.current);
        QStringList rows;
        for (int i = 0; i < picker->count(); ++i)
            rows << picker->itemText(i) + u'=' + picker->itemData(i).toString();
        QStringList wanted;
        for (const PickerChoice& choice : c.after)
            wanted << choice.title + u'=' + choice.value.toString();
        EXPECT_EQ(rows, wanted);
    }
}

} // namespace
