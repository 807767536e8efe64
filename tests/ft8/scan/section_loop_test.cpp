// The section loop scans sections side by side but must keep exactly what scanning them in order keeps.

#include "ft8/scan/section_loop.h"

#include "ft8/runtime/available_cores.h"
#include "ft8/scan/scan_cancellation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace velmo
{
namespace
{

struct FakeScanResult {
    int totalSegments = 0;
    std::vector<double> segments;
    bool completed = false;
    std::optional<RecordingScanFailure> failure;
};

// Which sections have begun, so that a section can wait for another to begin beside it.
class BegunSections
{
  public:
    void begin(double start)
    {
        std::lock_guard guard(lock_);
        begun_.push_back(start);
        changed_.notify_all();
    }

    // True once `start` has begun; false after a generous wait without it.
    bool waitFor(double start)
    {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(60), [&] {
            return std::find(begun_.begin(), begun_.end(), start) != begun_.end();
        });
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<double> begun_;
};

TEST(SectionLoop, ScansSectionsSideBySideAndKeepsWhatScanningInOrderKeeps)
{
    if (availableCores() < 2)
        GTEST_SKIP() << "one core: the sections run one after another";
    struct Case {
        const char* name;
        int cancelAfter;  // progress count at which the token is cancelled, 0 for never
        double failingAt; // the section that throws, -1 for none
        std::vector<double> kept;
        bool failed;
    };
    const Case cases[] = {
        {"every section", 0, -1, {0, 15, 30, 45}, false},
        {"cancelled after the first, the second already under way", 1, -1, {0}, false},
        {"the third fails while the fourth may run", 0, 30, {0, 15}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FT8ScanCancellation token;
        BegunSections begun;
        std::vector<std::pair<int, std::thread::id>> progress;
        const auto result = scanPlannedSections<FakeScanResult>(
            {0, 15, 30, 45}, token,
            [&](int n, int) {
                progress.emplace_back(n, std::this_thread::get_id());
                if (n == c.cancelAfter)
                    token.cancel();
            },
            [&](double start) {
                begun.begin(start);
                // The first section ends only once the second has begun beside it.
                if (start == 0 && !begun.waitFor(15))
                    throw std::runtime_error("the second section never began while the first ran");
                if (start == c.failingAt)
                    throw std::runtime_error("unreadable section");
                return start;
            });
        EXPECT_EQ(result.segments, c.kept);
        EXPECT_EQ(result.totalSegments, 4);
        EXPECT_EQ(result.completed, c.kept.size() == 4);
        EXPECT_EQ(result.failure.has_value(), c.failed)
            << (result.failure ? result.failure->description : std::string("no failure"));
        ASSERT_EQ(progress.size(), c.kept.size());
        for (std::size_t i = 0; i < progress.size(); ++i) {
            EXPECT_EQ(progress[i].first, static_cast<int>(i + 1));
            EXPECT_EQ(progress[i].second, std::this_thread::get_id()) << "progress off the calling thread";
        }
    }
}

} // namespace
} // namespace velmo
