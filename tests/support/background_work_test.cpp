#include "support/async_tool_process.h"
#include "support/background.h"
#include "support/background_work.h"
#include "support/serial_queue.h"

#include <QCoreApplication>
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <semaphore>
#include <thread>

namespace velmo
{
namespace
{

using namespace std::chrono_literals;

// Each way of starting work off the GUI thread: `start` starts work that runs until the returned
// function lets it end.
struct WorkStart {
    const char* name;
    std::function<std::function<void()>(QObject*)> start;
};

TEST(BackgroundWorkTest, TheExitWaitCoversWorkUntilItHasRun)
{
    const WorkStart starts[] = {
        {"thread pool",
         [](QObject* context) -> std::function<void()> {
             auto release = std::make_shared<std::binary_semaphore>(0);
             runInBackground(
                 context, [release] { release->acquire(); }, [] {});
             return [release] { release->release(); };
         }},
        {"tool process",
         [](QObject* context) -> std::function<void()> {
             ToolProcessRequest request;
             request.executable = QStringLiteral("/bin/sleep");
             request.arguments = {QStringLiteral("600")};
             auto task = AsyncToolProcess::run(request, context, [](const ToolProcessOutcome&) {});
             return [task] { task->cancel(); };
         }},
    };
    for (const WorkStart& work : starts) {
        ASSERT_TRUE(BackgroundWork::waitForAll(60s)) << work.name << ": work left from before";
        QObject context;
        const std::function<void()> end = work.start(&context);
        EXPECT_EQ(BackgroundWork::unfinishedCount(), 1) << work.name;
        EXPECT_FALSE(BackgroundWork::waitForAll(50ms)) << work.name;
        end();
        EXPECT_TRUE(BackgroundWork::waitForAll(60s))
            << work.name << ": still running " << BackgroundWork::unfinishedCount();
        QCoreApplication::processEvents();
    }
}

// The process end waits for the writes queued, however long, and not for a read: a read hung on a disk
// holds neither the end nor a write queued before it; a write queued behind the read waits for it.
TEST(BackgroundWorkTest, TheEndWaitsForWritesAndNotForReads)
{
    ASSERT_TRUE(BackgroundWork::waitForAll(60s));
    SerialQueue queue(QStringLiteral("reads and writes"));
    std::binary_semaphore readHangs(0);
    std::atomic<bool> written = false;
    queue.async([&] { readHangs.acquire(); }, AtProcessEnd::cutOff);
    EXPECT_EQ(BackgroundWork::unfinishedWrites(), 0);
    BackgroundWork::waitForWrites(); // returns while the read hangs
    queue.async([&] { written = true; });
    EXPECT_EQ(BackgroundWork::unfinishedWrites(), 1);
    std::thread release([&] {
        std::this_thread::sleep_for(100ms);
        readHangs.release();
    });
    BackgroundWork::waitForWrites();
    EXPECT_TRUE(written);
    release.join();
    queue.waitForDone();
}

// Work off the window's thread is not on Qt's global pool, whose every job the application object's end
// waits for: a read hung on a disk would hold the quit as long.
TEST(BackgroundWorkTest, TheApplicationObjectsEndDoesNotWaitForBackgroundWork)
{
    QObject context;
    std::binary_semaphore hangs(0);
    runInBackground(
        &context, [&] { hangs.acquire(); }, [] {});
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(0));
    hangs.release();
    EXPECT_TRUE(BackgroundWork::waitForAll(60s));
}

} // namespace
} // namespace velmo
