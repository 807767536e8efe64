#include "support/async_tool_process.h"
#include "support/background.h"
#include "support/background_work.h"

#include <QCoreApplication>
#include <QObject>
#include <functional>
#include <gtest/gtest.h>
#include <semaphore>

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

} // namespace
} // namespace velmo
