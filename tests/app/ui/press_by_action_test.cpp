// A press through the accessibility interface (a screen reader's or a voice control's action), with the focus
// elsewhere, is told as a key press on the control is: the control takes the focus, as a click gives it, and
// says the outcome of its press.
#include "app/ui/main_window.h"
#include "app/ui/own_files.h"
#include "app/ui/shown_state.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook/logbook_queue.h"
#include "logbook/logbook_window_controller.h"

#include "common/qt_printers.h"
#include "common/queue_blocker.h"
#include "common/wait_until.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace velmo
{
namespace
{

class PressByAction : public ::testing::Test
{
  protected:
    test::OwnFiles files;
    std::unique_ptr<MainWindow> window = test::shownWindow(files.defaults);
    // The logbook's disk, held as a slow one would be.
    std::optional<test::QueueBlocker> disk;

    // Presses `button` through its accessibility action and waits until it has acted.
    void pressByAction(QPushButton* button)
    {
        bool clicked = false;
        const auto connection = QObject::connect(button, &QPushButton::clicked, [&] { clicked = true; });
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(face, nullptr);
        ASSERT_NE(face->actionInterface(), nullptr);
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        ASSERT_TRUE(test::waitUntil([&] { return clicked; }));
        QObject::disconnect(connection);
        QCoreApplication::processEvents();
    }
};

TEST_F(PressByAction, IsToldAsAKeyPressIs)
{
    LogbookWindowController& logbook = window->model().logbook;
    const struct {
        const char* what;
        AppPage page;
        // Sets the page up and gives the control the focus rests on; the button pressed is `pressed`.
        std::function<QWidget*(Page*)> before;
        const char* pressed;
        QString said;
    } cases[] = {
        {"Save preset with no name, the focus in the frequency field", AppPage::station,
         [](Page* page) {
             page->findChild<QLineEdit*>("presetName")->clear();
             return page->findChild<QLineEdit*>("presetMHz");
         },
         "savePreset", QStringLiteral("Enter a short name of 1–40 characters.")},
        {"Cancel edit while the save is written, the focus in the notes", AppPage::logbook,
         [&](Page* page) -> QWidget* {
             LocalQSO contact;
             contact.id = QUuid::createUuid();
             contact.startedAt = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
             contact.callsign = QStringLiteral("K1ABC");
             contact.frequencyHz = 14'074'000;
             contact.mode = QSOMode::ft8;
             EXPECT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(logbook.store().merge({contact})));
             logbook.reloadLogbook();
             EXPECT_TRUE(test::waitUntil([&] { return !logbook.reading(); }));
             disk.emplace(logbookQueue(logbook.store()));
             logbook.beginEditingLogbookContact(contact);
             QCoreApplication::processEvents();
             auto* save = page->findChild<QPushButton*>("saveEdit");
             save->setFocus();
             QTest::keyClick(save, Qt::Key_Space); // written behind the held disk
             EXPECT_TRUE(logbook.editSaveInProgress());
             return page->findChild<QPlainTextEdit*>("editNotes");
         },
         "cancelEdit",
         QStringLiteral("The changes are still being saved. The edit closes once they are written.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window->showPage(c.page);
        Page* page = window->currentPage();
        QWidget* resting = c.before(page);
        ASSERT_NE(resting, nullptr);
        resting->setFocus();
        QCoreApplication::processEvents();
        auto* pressed = page->findChild<QPushButton*>(c.pressed);
        ASSERT_NE(pressed, nullptr);
        ASSERT_FALSE(pressed->hasFocus());
        pressByAction(pressed);
        EXPECT_EQ(QApplication::focusWidget(), pressed);
        EXPECT_TRUE(test::waitUntil([&] { return pressed->accessibleDescription() == c.said; }))
            << pressed->accessibleDescription().toStdString();
        disk.reset();
        ASSERT_TRUE(test::waitUntil([&] { return !QueuedAction::inFlight(&logbook); }));
    }
}

} // namespace
} // namespace velmo
