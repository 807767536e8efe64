#include "support/settings_action.h"

#include "common/held_settings_queue.h"
#include "common/wait_until.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <vector>

using namespace velmo;

namespace
{

using HeldQueue = test::HeldSettingsQueue;

// A second start while the first write is under way does nothing; the sentence (the delivery) comes after
// the write, once, and a start after it runs again.
TEST(SettingsActionTest, ASecondStartWhileAWriteRunsIsRefused)
{
    QObject context;
    SettingsAction action(&context);
    std::vector<QString> log;
    HeldQueue held;
    ASSERT_TRUE(action.start([&] { return 1; },
                             [&](int value) { log.push_back("delivered " + QString::number(value)); }));
    EXPECT_TRUE(action.running());
    EXPECT_FALSE(action.start([&] { return 2; }, [&](int) { log.push_back("second"); }));
    held.release();
    ASSERT_TRUE(test::waitUntil([&] { return !action.running(); }));
    EXPECT_EQ(log, std::vector<QString>{"delivered 1"});
    // Void work delivers with no value.
    ASSERT_TRUE(action.start([] {}, [&] { log.push_back("void"); }));
    ASSERT_TRUE(test::waitUntil([&] { return !action.running(); }));
    EXPECT_EQ(log, (std::vector<QString>{"delivered 1", "void"}));
}

// Requests made while a write runs: only the latest is kept, and it starts once the running write was
// delivered, never before; with nothing running a request starts at once.
TEST(SettingsActionTest, TheLatestHeldRequestRunsAfterTheRunningWrite)
{
    QObject context;
    SettingsAction action(&context);
    std::vector<int> order;
    const auto request = [&](int id) {
        return [&, id] { action.start([id] { return id; }, [&](int written) { order.push_back(written); }); };
    };
    HeldQueue held;
    action.startOrHold(request(1));
    EXPECT_TRUE(action.running());
    EXPECT_FALSE(action.holding());
    action.startOrHold(request(2));
    action.startOrHold(request(3));
    EXPECT_TRUE(action.holding());
    held.release();
    ASSERT_TRUE(test::waitUntil([&] { return !action.running() && !action.holding(); }));
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

// A delivery to a context that is gone is dropped, and the held request with it.
TEST(SettingsActionTest, NothingIsDeliveredToAContextThatIsGone)
{
    bool delivered = false;
    bool heldRan = false;
    std::atomic<bool> written = false;
    {
        HeldQueue held;
        auto context = std::make_unique<QObject>();
        SettingsAction action(context.get());
        action.start([&] { written = true; }, [&] { delivered = true; });
        action.startOrHold([&] { heldRan = true; });
        context.reset();
        held.release();
        settingsWriteQueue().waitForDone();
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(written.load());
    EXPECT_FALSE(delivered);
    EXPECT_FALSE(heldRan);
}

} // namespace
