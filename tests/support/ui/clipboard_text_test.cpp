// Work done while the window answers: its thread goes on (timers here), the work's result comes back, and
// the operator's input meanwhile, posted as the accessibility bridge posts the keys a screen reader's
// listener has seen, lands after what the work brought; a quit or the window's close ends the wait at once.
#include "support/ui/bounded_field.h"
#include "support/ui/clipboard_text.h"
#include "support/ui/while_window_answers.h"

#include "common/wait_until.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace velmo;
using namespace std::chrono_literals;

namespace
{

// Work that lasts `length`, or until it is told to stop.
auto lasting(std::chrono::milliseconds length)
{
    return [length](const CancellationFlag& cancel) {
        const auto end = std::chrono::steady_clock::now() + length;
        while (!cancel.isCancelled() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        return QStringLiteral("PASTE");
    };
}

void post(QWidget* receiver, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers = {},
          const QString& text = {})
{
    QCoreApplication::postEvent(receiver, new QKeyEvent(type, key, modifiers, text));
}

// A window deleted on close, with a field and a Ctrl+W that closes the window, as the program's are.
struct Window {
    Window()
    {
        window->setAttribute(Qt::WA_DeleteOnClose);
        (new QVBoxLayout(window))->addWidget(field);
        auto* close = new QAction(window);
        close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
        QObject::connect(close, &QAction::triggered, window, &QWidget::close);
        window->addAction(close);
        window->show();
        QApplication::setActiveWindow(window);
        field->setFocus();
    }
    ~Window() { delete window.data(); }

    QPointer<QWidget> window = new QWidget;
    QPointer<QLineEdit> field = new QLineEdit(window);
};

} // namespace

TEST(WhileWindowAnswers, TheWindowsThreadGoesOnUntilTheWorkIsDone)
{
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    const auto worker = std::this_thread::get_id();
    const std::optional<QString> got = whileWindowAnswers([&](const CancellationFlag&) {
        EXPECT_NE(std::this_thread::get_id(), worker);
        std::this_thread::sleep_for(300ms);
        return QStringLiteral("Q1ABC");
    });
    EXPECT_EQ(got, "Q1ABC");
    EXPECT_GE(ticks, 3) << "the window's thread waited for the work";
}

// Keys posted during the wait (three letters, then Ctrl+W) come after the text, in order; the shortcut acts
// only then. Past the wait's threshold the focused field says why its keys wait, and no longer once it ends.
TEST(WhileWindowAnswers, InputDuringTheWaitLandsAfterWhatTheWorkBrought)
{
    Window shown;
    QString saidDuring;
    std::atomic<bool> heard{false};
    QTimer::singleShot(50ms, shown.field, [&] {
        for (const QString letter : {"a", "b", "c"}) {
            post(shown.field, QEvent::KeyPress, Qt::Key(letter.toUpper().front().unicode()), {}, letter);
            post(shown.field, QEvent::KeyRelease, Qt::Key(letter.toUpper().front().unicode()), {}, letter);
        }
        post(shown.field, QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier);
    });
    QTimer::singleShot(300ms, shown.field, [&] {
        saidDuring = shown.field->accessibleDescription();
        heard = true;
    });
    // Until the field was heard, so a loaded machine cannot end the wait first.
    const std::optional<QString> pasted = whileWindowAnswers(
        [&](const CancellationFlag& cancel) {
            const auto end = std::chrono::steady_clock::now() + 60s;
            while (!heard && !cancel.isCancelled() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(10ms);
            return QStringLiteral("PASTE");
        },
        {.field = shown.field, .sentence = QStringLiteral("Waiting."), .tellAfter = 100ms});
    ASSERT_TRUE(pasted);
    EXPECT_EQ(saidDuring, "Waiting.");
    EXPECT_EQ(shown.field->accessibleDescription(), "") << "withdrawn as the wait ended";
    EXPECT_EQ(shown.field->text(), "") << "nothing landed during the wait";
    ASSERT_TRUE(shown.window->isVisible()) << "Ctrl+W acted during the wait";
    shown.field->insert(*pasted);
    EXPECT_TRUE(test::waitUntil([&] { return !shown.window; }))
        << "Ctrl+W, after the text, closed the window";
}

// A quit, or the close of the field's window (which deletes it), ends the wait at once, the work told to
// stop: the window lives until the wait is over, then closes.
TEST(WhileWindowAnswers, AQuitOrTheWindowsCloseEndsTheWaitAtOnce)
{
    for (const bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "a quit" : "the window's close");
        Window shown;
        QTimer::singleShot(100ms, shown.field, [&] {
            if (quit) {
                QEvent event(QEvent::Quit);
                QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
            } else {
                shown.window->close();
                shown.window->deleteLater();
            }
        });
        QElapsedTimer took;
        took.start();
        EXPECT_FALSE(whileWindowAnswers(lasting(60s), {.field = shown.field}));
        EXPECT_LT(took.elapsed(), 10'000);
        ASSERT_TRUE(shown.window) << "deleted under the wait";
        if (!quit) {
            EXPECT_TRUE(shown.window->isVisible());
            EXPECT_TRUE(test::waitUntil([&] { return !shown.window; })) << "closed after the wait";
        }
    }
}

// Keys that came while the window waited, without a time of their own (as the accessibility bridge gives a
// screen reader's keys back), are played back after the outcome the work's result brought, in the order
// typed, and leave that outcome said however long the wait lasted: they were typed before it was known. A key
// typed once it was told takes it back.
TEST(WhileWindowAnswers, KeysHeldMeanwhileLandInOrderAndLeaveTheOutcomeSaid)
{
    Window shown;
    boundField(shown.field, FieldLimit::characters(24));
    const QString told = nothingCameSentence(NothingCame::noAnswer);
    std::atomic<bool> typed{false};
    QTimer::singleShot(50ms, shown.field, [&] {
        for (const QString letter : {"x", "y", "z"}) {
            post(shown.field, QEvent::KeyPress, Qt::Key(letter.toUpper().front().unicode()), {}, letter);
            post(shown.field, QEvent::KeyRelease, Qt::Key(letter.toUpper().front().unicode()), {}, letter);
        }
        QMetaObject::invokeMethod(
            shown.field, [&] { typed = true; }, Qt::QueuedConnection);
    });
    const bool finished = runWhileWindowAnswers(
        [&](const CancellationFlag& cancel) {
            const auto end = std::chrono::steady_clock::now() + 60s;
            while (!typed && !cancel.isCancelled() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(10ms);
        },
        {.field = shown.field}, [&](bool) { tellAtField(shown.field, told); });
    ASSERT_TRUE(finished);
    EXPECT_EQ(shown.field->text(), "") << "a key landed before the outcome";
    EXPECT_TRUE(test::waitUntil([&] { return shown.field->text().size() == 3; }));
    EXPECT_EQ(shown.field->text(), "xyz");
    EXPECT_EQ(shown.field->accessibleDescription(), told);
    post(shown.field, QEvent::KeyPress, Qt::Key_W, {}, "w");
    EXPECT_TRUE(test::waitUntil([&] { return shown.field->text() == "xyzw"; }));
    EXPECT_EQ(shown.field->accessibleDescription(), "");
}
