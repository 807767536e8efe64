// One queued-action type over any of the file write queues: each start waits its turn on its queue, and the
// action and its context (with what is under it) know what they have in flight, a step between two queues
// included.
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
// held action runs and the controller is in flight; once delivered, neither. A step between them (a panel)
// keeps the controller in flight as long as its hold lives, and the hold outliving the controller is
// harmless.
TEST(QueuedActionTest, AContextKnowsWhatItsActionsHaveInFlight)
{
    SerialQueue& first = fileWriteQueue(QStringLiteral("queued action test: first file"));
    SerialQueue& second = fileWriteQueue(QStringLiteral("queued action test: second file"));
    auto controller = std::make_unique<QObject>();
    auto* files = new QObject(controller.get());
    QueuedAction read(controller.get(), first);
    QueuedAction write(files, second);
    EXPECT_FALSE(QueuedAction::inFlight(controller.get()));

    std::vector<QString> told;
    {
        test::QueueBlocker held(second);
        read.start([] { return 1; },
                   [&](int result) { told.push_back(QStringLiteral("read %1").arg(result)); });
        write.start([] {}, [&] { told.push_back(QStringLiteral("written")); });
        EXPECT_TRUE(read.running());
        EXPECT_TRUE(write.running());
        ASSERT_TRUE(test::waitUntil([&] { return !read.running(); }));
        EXPECT_TRUE(QueuedAction::inFlight(controller.get())) << "the child's write waits";
        EXPECT_TRUE(QueuedAction::inFlight(files));
    }
    ASSERT_TRUE(test::waitUntil([&] { return !QueuedAction::inFlight(controller.get()); }));
    EXPECT_EQ(told, (std::vector<QString>{"read 1", "written"}));

    std::shared_ptr<void> hold = QueuedAction::holdBetweenSteps(files);
    EXPECT_TRUE(QueuedAction::inFlight(controller.get()));
    EXPECT_FALSE(write.running()) << "a step between two queues is its context's, not the action's";
    hold.reset();
    EXPECT_FALSE(QueuedAction::inFlight(controller.get()));
    hold = QueuedAction::holdBetweenSteps(files);
    controller.reset();
    hold.reset();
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
