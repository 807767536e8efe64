// A refused press tells its refusal once, on the button that keeps the focus, and a press again tells it
// again once: one event a press, as a screen reader that reads the description on each event hears it,
// never a clear and a set.
#include "app/ui/main_window.h"
#include "logbook/logbook_window_controller.h"
#include "support/app_page.h"

#include "app/ui/own_files.h"
#include "app/ui/told_texts.h"
#include "common/focus_probe.h"
#include "common/wait_until.h"
#include "logbook/logbook_test_support.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <variant>

using namespace velmo;

namespace
{

class ToldOncePresses : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        window.resize(1280, 800);
        ASSERT_TRUE(test::activate(&window));
    }

    WindowModel& model() { return window.model(); }

    test::OwnFiles files;
    MainWindow window{files.defaults};
};

TEST_F(ToldOncePresses, EachRefusedPressTellsItsRefusalOnce)
{
    struct Case {
        const char* button;
        std::function<void()> prepare; // shows the page, with what the press will refuse
        QString refusal;               // the description the button tells, from its start
    };
    const Case cases[] = {
        {"savePreset", [&] { window.showPage(AppPage::station); },
         QStringLiteral("Enter a short name of 1–40 characters.")},
        {"saveContact", [&] { window.showPage(AppPage::logbook); }, QStringLiteral("Enter a callsign")},
        {"saveEdit",
         [&] {
             ASSERT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(
                 model().logbook.store().merge(logbook_test::contacts(1))));
             model().logbook.reloadLogbook();
             ASSERT_TRUE(test::waitUntil([&] { return !model().logbook.reading(); }));
             window.showPage(AppPage::logbook);
             model().logbook.beginEditingLogbookContact(model().logbook.state.logbookContacts.first());
             test::runFor(100);
             // A letter under 31 combining marks: more than a note may carry.
             window.currentPage()
                 ->findChild<QPlainTextEdit*>("editNotes")
                 ->setPlainText(QStringLiteral("e") + QString(31, QChar(0x0301)));
         },
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        c.prepare();
        test::runFor(100);
        auto* button = window.currentPage()->findChild<QPushButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        button->setFocus(Qt::TabFocusReason);
        test::runFor(50);
        QStringList said;
        for (int press = 1; press <= 3; ++press) {
            SCOPED_TRACE(press);
            test::TextsTold told;
            test::pressOnFocus(Qt::Key_Space);
            const auto onButton = [&] {
                QList<test::TextTold> texts;
                for (const test::TextTold& t : told.told())
                    if (t.object == button)
                        texts << t;
                return texts;
            };
            // A refusal may come back from the settings queue: waited for, then a while for a second telling.
            EXPECT_TRUE(test::waitUntil([&] { return !onButton().isEmpty(); }));
            test::runFor(300);
            ASSERT_EQ(QApplication::focusWidget(), button);
            const QList<test::TextTold> texts = onButton();
            for (const test::TextTold& t : texts) {
                EXPECT_TRUE(t.description) << t.text.toStdString();
                said << t.text;
            }
            EXPECT_EQ(texts.size(), 1);
        }
        ASSERT_EQ(said.size(), 3);
        EXPECT_TRUE(said[0].startsWith(c.refusal)) << said[0].toStdString();
        EXPECT_FALSE(said[0].isEmpty());
        EXPECT_EQ(said[1], said[0]);
        EXPECT_EQ(said[2], said[0]);
        EXPECT_EQ(button->accessibleDescription(), said[0]);
    }
}

} // namespace
