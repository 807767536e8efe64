#include "maintenance/ui/network_check_page.h"

#include "common/qt_printers.h"
#include "maintenance/maintenance_fixtures.h"
#include "maintenance/network/network_check_controller.h"
#include "maintenance/ui/page_screenshots.h"

#include "common/accessible_events.h"
#include "common/focus_moves.h"
#include "common/focus_probe.h"
#include "common/wait_until.h"
#include "support/ui/work_title.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using namespace velmo::test;
using namespace std::chrono_literals;

// The page over a controller checking `port`, shown and active, with its three controls.
struct CheckPage {
    explicit CheckPage(std::uint16_t port) : controller(port), page(controller)
    {
        page.resize(760, 420);
        page.show();
    }
    NetworkCheckController controller;
    NetworkCheckPage page;
    QLineEdit* field = page.findChild<QLineEdit*>("networkAddress");
    QPushButton* check = page.findChild<QPushButton*>("checkSSH");
    QLabel* result = page.findChild<QLabel*>("networkResult");
};

TEST(NetworkCheckPageTest, TypedAddressCheckedAgainstTheLoopbackSSHD)
{
    LoopbackSSHD sshd;
    ASSERT_TRUE(sshd.running());
    CheckPage shown(sshd.port());
    auto& [controller, page, field, check, result] = shown;
    ASSERT_TRUE(activate(&page));
    EXPECT_EQ(
        result->text(),
        QStringLiteral(
            "Enter the radio's IPv4 address and select Check SSH. No login or radio command is attempted."));

    QTest::keyClicks(field, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(controller.state().networkAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(result->text(),
              QStringLiteral("Address changed. Select Check SSH to inspect the new endpoint."));
    // By keys, three times: the check ends where it started, so the focus never moves (no detour to the
    // status line and its last answer), and the button says each answer once, also when it is the same as
    // the last one: a screen reader reads a description when it gets to the change, so one told while the
    // check runs would be heard as the answer too.
    ASSERT_TRUE(focusByKeys(check));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        FocusMoves moves(&page, FocusMoves::spoken);
        AccessibleEvents events;
        QTest::keyClick(check, Qt::Key_Space);
        EXPECT_FALSE(check->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), check);
        ASSERT_TRUE(waitUntil([&] { return check->isEnabled(); }));
        EXPECT_EQ(QApplication::focusWidget(), check);
        EXPECT_EQ(moves.arrivals, QStringList());
        EXPECT_EQ(check->accessibleDescription(), result->text());
        EXPECT_EQ(events.of(check, QAccessible::DescriptionChanged), QStringList{result->text()});
        // Its name says that it checks, then that it can check again; or, for an answer within the moment
        // before "Checking…" shows, nothing: a name turned and turned back is heard as "Check SSH" twice.
        const QStringList names = events.of(check, QAccessible::NameChanged);
        EXPECT_TRUE(names.isEmpty() ||
                    names == (QStringList{QStringLiteral("Checking…"), QStringLiteral("Check SSH")}))
            << names.join(" / ").toStdString();
    }
    EXPECT_EQ(check->text(), QStringLiteral("Check SSH"));
    EXPECT_TRUE(result->text().startsWith(QStringLiteral("SSH service answered: SSH-2.0-")))
        << result->text().toStdString();
    EXPECT_TRUE(result->text().endsWith(QStringLiteral(
        "\nThis confirms a network endpoint only. Radio model, firmware, and CAT safety are unverified.")));
    EXPECT_TRUE(result->textInteractionFlags() & Qt::TextSelectableByMouse);
    screenshot(&page, QStringLiteral("network-check.png"));
}

// A check that takes a while says so on its button, once, and the answer once; nothing else is told of the
// button or the status line meanwhile, and no change repeats the text already there.
TEST(NetworkCheckPageTest, ASlowCheckTellsEachChangeOnce)
{
    ScriptedPeer peer({{"SSH-2.0-Slow_1.0\r\n", 2s}});
    CheckPage shown(peer.port());
    auto& [controller, page, field, check, result] = shown;
    ASSERT_TRUE(activate(&page));
    QTest::keyClicks(field, QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(focusByKeys(check));
    AccessibleEvents events;
    QTest::keyClick(check, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return check->text() == QStringLiteral("Checking…"); }));
    ASSERT_TRUE(waitUntil([&] { return check->isEnabled(); }));
    EXPECT_EQ(events.of(check, QAccessible::NameChanged),
              (QStringList{QStringLiteral("Checking…"), QStringLiteral("Check SSH")}));
    EXPECT_EQ(events.of(check, QAccessible::DescriptionChanged), QStringList{result->text()});
    EXPECT_TRUE(result->text().startsWith(QStringLiteral("SSH service answered: SSH-2.0-Slow_1.0")))
        << result->text().toStdString();
    for (QObject* object : {static_cast<QObject*>(check), static_cast<QObject*>(result)})
        for (const QAccessible::Event type : {QAccessible::NameChanged, QAccessible::DescriptionChanged}) {
            const QStringList told = events.of(object, type);
            for (qsizetype i = 1; i < told.size(); ++i)
                EXPECT_NE(told[i], told[i - 1]) << object->objectName().toStdString();
        }
}

// An answer that comes at once (a closed port refuses) goes straight onto the status line: the working
// sentence told first would be read, by a screen reader that reads it when it gets to the change, as the
// answer, told twice.
TEST(NetworkCheckPageTest, AnAnswerAtOnceIsToldAloneOnTheStatusLine)
{
    CheckPage shown(closedLoopbackPort());
    auto& [controller, page, field, check, result] = shown;
    ASSERT_TRUE(activate(&page));
    QTest::keyClicks(field, QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(focusByKeys(check));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        AccessibleEvents events;
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(check, Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] { return check->isEnabled(); }));
        const QStringList lines = events.of(result, QAccessible::NameChanged);
        if (clock.elapsed() < WorkTitle::delay.count() / 2) {
            EXPECT_FALSE(lines.contains(QStringLiteral("Checking SSH port 22…")))
                << lines.join(" / ").toStdString();
        }
        // Told once when it changed, not at all when it is the last answer again (the button says it).
        EXPECT_EQ(lines, round == 0 ? QStringList{result->text()} : QStringList())
            << lines.join(" / ").toStdString();
    }
}

TEST(NetworkCheckPageTest, AnotherPageShowsTheStateAgain)
{
    NetworkCheckController controller(closedLoopbackPort());
    controller.setAddress(QStringLiteral("10.0.0.9"));
    auto page = std::make_unique<NetworkCheckPage>(controller);
    page->disappeared();
    page.reset();
    controller.resetForModelChange();
    NetworkCheckPage again(controller);
    EXPECT_EQ(again.findChild<QLineEdit*>("networkAddress")->text(), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(
        again.findChild<QLabel*>("networkResult")->text(),
        QStringLiteral("Model changed. Check this address again if needed; an SSH banner does not identify a "
                       "radio."));
}

} // namespace
} // namespace velmo
