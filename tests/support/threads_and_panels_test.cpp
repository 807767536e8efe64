/*
 * Checks four things. runInBackground runs work on another thread and delivers the result on the
 * calling thread only while the context object lives. GuiDelivery keeps order and drops posts made
 * after its context is gone. SerialQueue runs jobs one at a time in order. FilePanels answers
 * later rather than in the call, cancels when none are installed, and drops answers for a
 * destroyed context.
 */
#include "common/fake_file_panels.h"
#include "support/background.h"
#include "support/serial_queue.h"

#include "common/qt_printers.h"
#include "common/wait_until.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

using namespace velmo;
using namespace std::chrono_literals;

namespace
{

TEST(BackgroundTest, WorkRunsOffTheGUIThreadAndTheResultComesBackOnIt)
{
    QObject context;
    QThread* workThread = nullptr;
    QThread* deliveryThread = nullptr;
    std::optional<int> result;
    runInBackground(
        &context,
        [&] {
            workThread = QThread::currentThread();
            return 42;
        },
        [&](int value) {
            deliveryThread = QThread::currentThread();
            result = value;
        });
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, 42);
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_EQ(deliveryThread, QThread::currentThread());
}

TEST(BackgroundTest, ResultIsDroppedWhenTheContextIsGone)
{
    // The work stays blocked until the context is destroyed, so its result is ready only after the
    // context is gone.
    std::binary_semaphore release(0);
    std::atomic<bool> workDone = false;
    bool delivered = false;
    auto context = std::make_unique<QObject>();
    runInBackground(
        context.get(),
        [&] {
            release.acquire();
            workDone = true;
        },
        [&] { delivered = true; });
    context.reset();
    release.release();
    ASSERT_TRUE(test::waitUntil([&] { return workDone.load(); }));
    // Waiting for the pool makes sure any delivery has been posted before processEvents gets a
    // chance to run it.
    backgroundPool().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

TEST(BackgroundTest, RepeatedDeliveriesArriveInOrderAndStopWithTheContext)
{
    auto context = std::make_unique<QObject>();
    // Copies of the delivery go to other threads; they still refer to the same context.
    const GuiDelivery delivery(context.get());
    std::vector<int> seen;
    // Joined before waiting, so all three posts are made before any of them runs.
    std::thread([delivery, &seen] {
        for (int i = 1; i <= 3; ++i)
            delivery.post([&seen, i] { seen.push_back(i); });
    }).join();
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));

    // Earlier deliveries have run; one posted after the context is gone must still be dropped.
    context.reset();
    std::thread([delivery, &seen] { delivery.post([&seen] { seen.push_back(4); }); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 3u);
}

TEST(SerialQueueTest, RunsJobsOneAtATimeInOrder)
{
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running = 0;
    std::atomic<bool> overlapped = false;
    {
        // The queue lives only in this scope, and the size is asserted right after it, so the test
        // relies on the queue's destruction waiting for all 50 jobs.
        SerialQueue queue("velmo.test-queue");
        for (int i = 0; i < 50; ++i) {
            queue.async([&, i] {
                // fetch_add returns the count before this job started; any non-zero value means
                // another job was running at the same time.
                if (running.fetch_add(1) != 0)
                    overlapped = true;
                {
                    std::lock_guard lock(mutex);
                    order.push_back(i);
                }
                running.fetch_sub(1);
            });
        }
    }
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
}

TEST(FilePanelsTest, AnswersArriveLaterAndOnlyWhileTheContextLives)
{
    FilePanels::install(nullptr); // no panels installed: every request is cancelled
    QObject context;
    std::optional<std::optional<QString>> answer;
    FilePanels::current().open({"Open", {"WAV audio (*.wav)"}, {}, {}, {}}, &context,
                               [&](auto path) { answer = path; });
    // The callback is not called within open itself.
    EXPECT_FALSE(answer.has_value());
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    // The outer optional shows an answer came; its empty inner value is the cancellation.
    EXPECT_FALSE(answer->has_value());

    auto fake = fakes::FakeFilePanels::install();
    fake->answers.push_back("/tmp/a.wav");
    answer.reset();
    FilePanels::current().open({"Open", {"WAV audio (*.wav)"}, {}, {}, {}}, &context,
                               [&](auto path) { answer = path; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, "/tmp/a.wav");
    ASSERT_EQ(fake->requests.size(), 1u);
    // The open request is recorded once, and marked as not a save.
    EXPECT_FALSE(fake->requests[0].save);

    bool called = false;
    {
        QObject shortLived;
        fake->answers.push_back("/tmp/b.txt");
        // shortLived is destroyed before the event loop runs, so the queued answer must be
        // dropped.
        FilePanels::current().save({}, &shortLived, [&](auto) { called = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    // Restores the no-panels state so the installed fake does not reach later tests.
    FilePanels::install(nullptr);
}

} // namespace
