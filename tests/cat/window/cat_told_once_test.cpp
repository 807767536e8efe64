// What a screen reader is told on the CAT Connection page: a move of a picker tells its new value once, and
// "Stop current read", which takes the focus as a probe starts, is in its card with a box on screen when
// the focus arrives.
#include "cat/ui/cat_connection_page.h"
#include "cat_window_fixture.h"
#include "common/accessible_events.h"
#include "common/focus_probe.h"
#include "common/wait_until.h"

#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace velmo::test
{
namespace
{

class CATToldOnce : public CATWindowFixture
{
  public:
    void SetUp() override
    {
        CATWindowFixture::SetUp();
        startRadio();
        listPorts({QStringLiteral("/dev/ttyUSB7"), radio->portPath(), QStringLiteral("/dev/ttyUSB9")});
        scroll.setWidgetResizable(true);
        scroll.resize(1000, 700);
        page = new CATConnectionPage(*window);
        scroll.setWidget(page);
        ASSERT_TRUE(activate(&scroll));
    }

    QScrollArea scroll;
    CATConnectionPage* page = nullptr;
};

// Down and Up on each picker, as a keyboard operator moves through the choices: each move tells the new
// value once, and nothing else of the picker, also once the choice is stored and the page redrawn.
TEST_F(CATToldOnce, APickerMoveTellsItsNewValueOnce)
{
    for (const char* name : {"portPicker", "speed", "timeout"}) {
        SCOPED_TRACE(name);
        auto* picker = page->findChild<QComboBox*>(QString::fromLatin1(name));
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(focusByKeys(picker));
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
            AccessibleEvents events;
            pressOnFocus(key);
            ASSERT_TRUE(writesEnded());
            QCoreApplication::processEvents();
            EXPECT_EQ(events.namesOf(picker), QStringList{picker->currentText()});
            EXPECT_EQ(events.of(picker, QAccessible::NameChanged), QStringList());
        }
    }
    EXPECT_EQ(window->state().connectionSettings.portPath, QStringLiteral("/dev/ttyUSB7"));
}

// The focus arrives on Stop while a slow probe runs: Stop then has its place in the probe card, as a screen
// reader reads it at the focus event; a probe that ends at once sends the focus nowhere (a brief stop on
// Stop would be read after Stop went, as an empty box).
TEST_F(CATToldOnce, StopArrivesInsideItsCard)
{
    window->connection.setPortPath(radio->portPath());
    ASSERT_TRUE(writesEnded());
    window->connection.setAddressHex(QStringLiteral("88"));
    window->setCableConfirmed(true);
    // The radio stays silent, so the probe runs for its whole response wait.
    radio->setReply({0x1D, 0x19}, CIVRadioSimulator::Reply::silent);
    window->connection.setResponseTimeout(2);
    ASSERT_TRUE(writesEnded());
    window->setCableConfirmed(true);
    auto* identify = page->findChild<QPushButton*>(QStringLiteral("identify"));
    auto* stop = page->findChild<QPushButton*>(QStringLiteral("stop"));
    ASSERT_TRUE(focusByKeys(identify));
    scroll.ensureWidgetVisible(identify);

    struct Arrival {
        QRect box;
        QRect card;
        QRect window;
    };
    std::optional<Arrival> arrival;
    QWidget* card = stop->parentWidget();
    while (card != nullptr && card->parentWidget() != page)
        card = card->parentWidget();
    ASSERT_NE(card, nullptr);
    AccessibleEvents events;
    pressOnFocus(Qt::Key_Space);
    ASSERT_TRUE(window->state().probeInProgress);
    EXPECT_TRUE(events.focusArrivals().empty());
    ASSERT_TRUE(waitUntil([&] { return !events.focusArrivals().empty(); }));
    for (const ToldEvent& told : events.told()) {
        if (told.type == QAccessible::Focus && told.object == stop) {
            arrival = Arrival{QAccessible::queryAccessibleInterface(stop)->rect(),
                              QAccessible::queryAccessibleInterface(card)->rect(),
                              QAccessible::queryAccessibleInterface(&scroll)->rect()};
        }
    }
    EXPECT_EQ(QApplication::focusWidget(), stop);
    // Read again now, in the same turn: the focus event's box is the one a screen reader would read.
    const QRect box = QAccessible::queryAccessibleInterface(stop)->rect();
    const QRect cardBox = QAccessible::queryAccessibleInterface(card)->rect();
    EXPECT_FALSE(box.isEmpty());
    EXPECT_TRUE(cardBox.contains(box)) << "Stop at " << box.y() << ".." << box.bottom() << ", its card at "
                                       << cardBox.y() << ".." << cardBox.bottom();
    ASSERT_TRUE(arrival.has_value());
    EXPECT_EQ(arrival->box, box);
    EXPECT_TRUE(arrival->card.contains(arrival->box));
    ASSERT_TRUE(waitUntil([&] { return !window->state().probeInProgress; }));
}

} // namespace
} // namespace velmo::test
