// One queued-action type over any of the file write queues: each start waits its turn on its queue, and the
// action and its context (with what is under it) know what they have in flight, and which control waits for
// it.
#include "support/queued_action.h"
#include "support/settings_action.h"

#include "common/queue_blocker.h"
#include "common/wait_until.h"

#include <QObject>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace velmo;

namespace
{

// Two actions of a controller on two queues, one of them under a child: while either queue is held, the
// held action runs and the controller is in flight, and the control each start was pressed on waits for it,
// no other; once delivered, neither.
TEST(QueuedActionTest, AContextKnowsWhatItsActionsHaveInFlightAndWhichControlWaits)
{
    SerialQueue& first = fileWriteQueue(QStringLiteral("queued action test: first file"));
    SerialQueue& second = fileWriteQueue(QStringLiteral("queued action test: second file"));
    auto controller = std::make_unique<QObject>();
    auto* files = new QObject(controller.get());
    QObject readButton;
    QObject writeButton;
    QueuedAction read(controller.get(), first);
    QueuedAction write(files, second);
    EXPECT_FALSE(QueuedAction::inFlight(controller.get()));

    std::vector<QString> told;
    {
        test::QueueBlocker held(second);
        read.start(
            &readButton, [] { return 1; },
            [&](int result) { told.push_back(QStringLiteral("read %1").arg(result)); });
        write.start(
            &writeButton, [] {}, [&] { told.push_back(QStringLiteral("written")); });
        EXPECT_TRUE(read.running());
        EXPECT_TRUE(write.running());
        ASSERT_TRUE(test::waitUntil([&] { return !read.running(); }));
        EXPECT_TRUE(QueuedAction::inFlight(controller.get())) << "the child's write waits";
        EXPECT_TRUE(QueuedAction::inFlight(files));
        EXPECT_FALSE(QueuedAction::controlWaits(controller.get(), &readButton)) << "its read was delivered";
        EXPECT_TRUE(QueuedAction::controlWaits(controller.get(), &writeButton));
        EXPECT_FALSE(QueuedAction::controlWaits(controller.get(), nullptr));
    }
    ASSERT_TRUE(test::waitUntil([&] { return !QueuedAction::inFlight(controller.get()); }));
    EXPECT_EQ(told, (std::vector<QString>{"read 1", "written"}));
    EXPECT_FALSE(QueuedAction::controlWaits(controller.get(), &writeButton));
}

// The settings action is the queued action on the settings queue: its writes and those of an action on
// another file's queue are each in their own queue's order, and the process end waits for both.
TEST(QueuedActionTest, TheSettingsActionIsAQueuedActionOnTheSettingsQueue)
{
    QObject context;
    SettingsAction settings(&context);
    QueuedAction other(&context, fileWriteQueue(QStringLiteral("queued action test: other file")));
    std::vector<int> order;
    {
        test::QueueBlocker held(settingsWriteQueue());
        settings.start([] {}, [&] { order.push_back(1); });
        other.start([] {}, [&] { order.push_back(2); });
        ASSERT_TRUE(test::waitUntil([&] { return !other.running(); }));
        EXPECT_TRUE(settings.running());
        EXPECT_EQ(settings.undelivered(), 1);
        EXPECT_TRUE(QueuedAction::inFlight(&context));
    }
    waitForFileWrites();
    ASSERT_TRUE(test::waitUntil([&] { return !QueuedAction::inFlight(&context); }));
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

} // namespace
