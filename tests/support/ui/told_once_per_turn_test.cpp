// A listener on the bus reads a name when it gets to the event: a change of one object's name or description
// is passed on only once the one told before it was read (or so long ago that nobody reads it); a combo box's
// values, told with their text, once per turn of the event loop.
#include "support/ui/told_once_per_turn.h"

#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTest>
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
        for (QObject* object : {static_cast<QObject*>(&label), static_cast<QObject*>(&other),
                                static_cast<QObject*>(&picker), static_cast<QObject*>(&button)})
            for (const bool description : {false, true})
                ToldOncePerTurn::read(object, description);
        passed.clear();
        for (const TakenEvent& event : c.taken)
            take(event.object, event.type);
        EXPECT_EQ(passed, c.told);
    }
}

// The listener's reading of a text lets its next change be told; the program's own queued calls (a write's
// delivery) and the turns of the event loop read nothing. A combo box's value, told with its text, stands for
// its turn of the event loop. A text nobody reads within a while stands no longer.
TEST(ToldOncePerTurn, AChangeIsToldOnceTheLastWasRead)
{
    QWidget window;
    QLabel label(&window);
    QComboBox picker(&window);
    window.show();
    int passed = 0;
    ToldOncePerTurn filter([&](QAccessibleEvent*) { ++passed; });
    QAccessibleEvent name(&label, QAccessible::NameChanged);
    QAccessibleValueChangeEvent value(&picker, QStringLiteral("9600 baud"));
    const auto twice = [&](QAccessibleEvent& event) {
        passed = 0;
        filter.take(&event);
        filter.take(&event);
        return passed;
    };
    EXPECT_EQ(twice(name), 1);
    EXPECT_TRUE(ToldOncePerTurn::unread(&label, false));
    QMetaObject::invokeMethod(
        &label, [] {}, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_EQ(twice(name), 0) << "a delivery is no reading";
    ToldOncePerTurn::read(&label, true);
    EXPECT_EQ(twice(name), 0) << "its description read, not its name";
    ToldOncePerTurn::read(&label, false);
    EXPECT_FALSE(ToldOncePerTurn::unread(&label, false));
    EXPECT_EQ(twice(name), 1);

    EXPECT_EQ(twice(value), 1);
    filter.newTurn();
    EXPECT_EQ(twice(value), 1);

    ToldOncePerTurn::read(&label, false);
    EXPECT_EQ(twice(name), 1);
    QTest::qWait(int(ToldOncePerTurn::longestUnreadMs) + 100);
    EXPECT_FALSE(ToldOncePerTurn::unread(&label, false));
    EXPECT_EQ(twice(name), 1);
}

} // namespace
