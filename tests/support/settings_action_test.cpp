#include "support/settings_action.h"

#include "common/held_settings_queue.h"
#include "common/wait_until.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

using namespace velmo;

namespace
{

using HeldQueue = test::HeldSettingsQueue;

// Presses while a write is under way are queued, never refused: the writes run in the order pressed, and
// each press's own delivery gets its own write's result, once.
TEST(SettingsActionTest, PressesWhileAWriteRunsAreWrittenInOrderEachToItsOwnDelivery)
{
    QObject context;
    SettingsAction action(&context);
    std::vector<int> written;
    std::vector<QString> told;
    HeldQueue held;
    for (int press = 1; press <= 3; ++press)
        action.start([&written, press] { return written.push_back(press), press * 10; },
                     [&told, press](int result) {
                         told.push_back(QStringLiteral("press %1 got %2").arg(press).arg(result));
                     });
    EXPECT_TRUE(action.running());
    EXPECT_EQ(action.undelivered(), 3);
    held.release();
    ASSERT_TRUE(test::waitUntil([&] { return !action.running(); }));
    EXPECT_EQ(written, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(told, (std::vector<QString>{"press 1 got 10", "press 2 got 20", "press 3 got 30"}));
    // Void work delivers with no value.
    bool voidTold = false;
    action.start([] {}, [&] { voidTold = true; });
    ASSERT_TRUE(test::waitUntil([&] { return !action.running(); }));
    EXPECT_TRUE(voidTold);
}

// A context that is gone gets no delivery, yet every write queued for it still runs (a quit waits for them).
TEST(SettingsActionTest, WritesOfAContextThatIsGoneStillRunWithNothingDelivered)
{
    bool delivered = false;
    std::atomic<int> written = 0;
    {
        HeldQueue held;
        auto context = std::make_unique<QObject>();
        SettingsAction action(context.get());
        action.start([&] { ++written; }, [&] { delivered = true; });
        action.start([&] { ++written; }, [&] { delivered = true; });
        context.reset();
        held.release();
        waitForFileWrites();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(written.load(), 2);
    EXPECT_FALSE(delivered);
}

// The settings queue is one of the file write queues: the process end's wait covers it, and a write queued
// on the way by a job of one queue onto another (either of them waited for first) is waited for too.
TEST(SettingsActionTest, TheWaitForFileWritesCoversTheSettingsQueueAndWritesQueuedOnTheWay)
{
    std::atomic<int> hops = 0;
    SerialQueue& other = fileWriteQueue(QStringLiteral("settings action test: another file"));
    settingsWriteQueue().async([&] {
        ++hops;
        other.async([&] {
            ++hops;
            settingsWriteQueue().async([&] { ++hops; });
        });
    });
    waitForFileWrites();
    EXPECT_EQ(hops.load(), 3);
}

} // namespace
