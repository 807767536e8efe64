/*
 * Checks that background work started with a generation ticket applies its result only while every
 * watched counter still holds the value the ticket saw, and that interim posts from a worker
 * thread stop once the ticket is stale. Results reach the context only when events are processed,
 * hence the processEvents calls after the pool has drained.
 */
#include "support/background.h"
#include "support/cancellation_flag.h"
#include "support/guarded_background.h"

#include "common/qt_printers.h"
#include "common/wait_until.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <semaphore>
#include <thread>
#include <vector>

using namespace velmo;
using namespace std::chrono_literals;

namespace
{

TEST(GuardedBackgroundTest, AppliesOnlyWhileTheRequestCounterIsUnchanged)
{
    // What happens to the counter while the work runs, and whether the result is applied.
    const struct {
        const char* name;
        int bumps;
        bool applied;
    } cases[] = {{"unchanged", 0, true}, {"reset meanwhile", 1, false}, {"two newer requests", 2, false}};
    for (const auto& c : cases) {
        QObject context;
        std::int64_t generation = 7;
        const GenerationTicket ticket(generation);
        // Holds the work until the counter has been bumped, so the check sees the change and
        // cannot run before it.
        std::binary_semaphore release(0);
        std::atomic<bool> workDone = false;
        std::optional<int> applied;
        runGuardedInBackground(
            &context, ticket,
            [&] {
                release.acquire();
                workDone = true;
                return 42;
            },
            [&](int value) { applied = value; });
        generation += c.bumps;
        release.release();
        ASSERT_TRUE(test::waitUntil([&] { return workDone.load(); })) << c.name;
        backgroundPool().waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(applied.has_value(), c.applied) << c.name;
        if (c.applied) {
            EXPECT_EQ(*applied, 42) << c.name;
        }
        // The ticket keeps the value it saw at creation; only the counter it watches moves.
        EXPECT_EQ(ticket.value(), 7) << c.name;
    }
}

TEST(GuardedBackgroundTest, CombinedTestsNeedEveryOneAndVoidWorkIsGuardedToo)
{
    QObject context;
    std::int64_t analysis = 1;
    std::int64_t request = 1;
    int applied = 0;
    const auto run = [&] {
        runGuardedInBackground(
            &context, allCurrent(GenerationTicket(analysis), GenerationTicket(request)), [] {},
            [&] { ++applied; });
    };
    run();
    ASSERT_TRUE(test::waitUntil([&] { return applied == 1; })) << "last seen: " << applied;

    run();
    // The empty work may already have run when the request moves; the apply is still dropped.
    ++request; // the analysis is unchanged, the request is not
    backgroundPool().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(applied, 1);
}

TEST(GuardedBackgroundTest, InterimDeliveriesStopOnceTheRequestIsStale)
{
    QObject context;
    std::int64_t generation = 0;
    const GuardedDelivery delivery(&context, GenerationTicket(generation));
    std::vector<int> seen;
    std::thread([&delivery, &seen] {
        for (int i = 1; i <= 3; ++i)
            delivery.post([&seen, i] { seen.push_back(i); });
    }).join();
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 3; })) << "last seen: " << seen.size();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));

    // From here on the ticket is stale, so the fourth post is dropped and seen keeps its three
    // entries.
    ++generation;
    std::thread([&delivery, &seen] { delivery.post([&seen] { seen.push_back(4); }); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 3u);
}

TEST(CancellationFlagTest, StaysSetOnceCancelledFromAnotherThread)
{
    CancellationFlag flag;
    EXPECT_FALSE(flag.isCancelled());
    std::thread([&flag] { flag.cancel(); }).join();
    EXPECT_TRUE(flag.isCancelled());
    flag.cancel();
    EXPECT_TRUE(flag.isCancelled());
}

} // namespace
