// A listener on the bus reads a name when it takes the event, after the program's turn: of the changes of one
// object's name (a combo box's value included) or description in one turn, only the first is passed on; a
// question from the bus (a queued call) starts a new turn.
#include "support/ui/told_once_per_turn.h"

#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

struct TakenEvent {
    QObject* object;
    QAccessible::Event type;
    bool operator==(const TakenEvent&) const = default;
};

TEST(ToldOncePerTurn, PassesTheFirstChangeOfEachTextInATurn)
{
    QWidget window; // shown: nothing is told of a window out of sight
    QLabel label(&window);
    QLabel other(&window);
    QComboBox picker(&window);
    QPushButton button(&window);
    window.show();
    std::vector<TakenEvent> passed;
    ToldOncePerTurn filter([&](QAccessibleEvent* event) {
        passed.push_back({event->object(), event->type()});
    });
    const auto take = [&](QObject* object, QAccessible::Event type) {
        if (type == QAccessible::ValueChanged) {
            QAccessibleValueChangeEvent event(object, QStringLiteral("9600 baud"));
            filter.take(&event);
        } else {
            QAccessibleEvent event(object, type);
            filter.take(&event);
        }
    };
    const struct {
        const char* what;
        std::vector<TakenEvent> taken;
        std::vector<TakenEvent> told;
    } cases[] = {
        {"a name set twice",
         {{&label, QAccessible::NameChanged}, {&label, QAccessible::NameChanged}},
         {{&label, QAccessible::NameChanged}}},
        {"a name and a description",
         {{&label, QAccessible::NameChanged},
          {&label, QAccessible::DescriptionChanged},
          {&label, QAccessible::DescriptionChanged}},
         {{&label, QAccessible::NameChanged}, {&label, QAccessible::DescriptionChanged}}},
        {"two objects' names",
         {{&label, QAccessible::NameChanged}, {&other, QAccessible::NameChanged}},
         {{&label, QAccessible::NameChanged}, {&other, QAccessible::NameChanged}}},
        {"a picker named, then filled: its value is its name",
         {{&picker, QAccessible::NameChanged}, {&picker, QAccessible::ValueChanged}},
         {{&picker, QAccessible::NameChanged}}},
        {"a picker's values",
         {{&picker, QAccessible::ValueChanged}, {&picker, QAccessible::ValueChanged}},
         {{&picker, QAccessible::ValueChanged}}},
        {"a button titled, then named",
         {{&button, QAccessible::NameChanged}, {&button, QAccessible::NameChanged}},
         {{&button, QAccessible::NameChanged}}},
        {"a focus move passes whatever else was told",
         {{&button, QAccessible::NameChanged}, {&button, QAccessible::Focus}, {&button, QAccessible::Focus}},
         {{&button, QAccessible::NameChanged}, {&button, QAccessible::Focus}, {&button, QAccessible::Focus}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        filter.newTurn();
        passed.clear();
        for (const TakenEvent& event : c.taken)
            take(event.object, event.type);
        EXPECT_EQ(passed, c.told);
    }
}

// The listener's question arrives as a call queued to the program's thread: a change after it is read anew.
TEST(ToldOncePerTurn, AQueuedCallStartsANewTurn)
{
    QLabel label;
    label.show();
    int passed = 0;
    ToldOncePerTurn filter([&](QAccessibleEvent*) { ++passed; });
    QCoreApplication::instance()->installEventFilter(&filter);
    QAccessibleEvent event(&label, QAccessible::NameChanged);
    filter.take(&event);
    filter.take(&event);
    EXPECT_EQ(passed, 1);
    QMetaObject::invokeMethod(
        &label, [] {}, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    filter.take(&event);
    EXPECT_EQ(passed, 2);
    QCoreApplication::instance()->removeEventFilter(&filter);
}

} // namespace
