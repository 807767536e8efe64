#include "live/capture/buffer_time_stamper.h"

#include "live_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmo::test
{
namespace
{

constexpr std::uint32_t rate = 8'000;
constexpr std::size_t frames = 800; // 0.1 s
constexpr double uptime = 1'000;

AudioBufferTimeStamp stamped(std::optional<double> hostUptime, std::optional<double> sampleTime)
{
    AudioBufferTimeStamp stamp;
    stamp.hostUptime = hostUptime;
    stamp.sampleTime = sampleTime;
    return stamp;
}

// How far a time lies from the nearest whole sample, in samples.
double offGrid(double time)
{
    const double samples = time * rate;
    return std::abs(samples - std::round(samples));
}

TEST(BufferTimeStamper, WhichClockPlacesABuffer)
{
    const double wall = utc(12, 0, 0.5);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* stamp;
        std::optional<double> hostAge;
        std::optional<double> sampleTime;
        double expected;
    } cases[] = {
        {"fresh host time", 0.3, 4'000.0, wall - 0.3},
        {"host time just under 2 s old", 1.999, std::nullopt, wall - 1.999},
        // Too old or from the future: the frame count, or else the arrival, places the buffer.
        {"host time 2 s old, no frame count", 2.0, std::nullopt, wall - 0.1},
        {"host time from the future", -0.01, std::nullopt, wall - 0.1},
        {"host time not a number", nan, std::nullopt, wall - 0.1},
        {"frame count not a number", std::nullopt, nan, wall - 0.1},
        {"nothing", std::nullopt, std::nullopt, wall - 0.1},
        {"stale host time, frame count", 5.0, 4'000.0, wall - 0.1},
    };
    for (const auto& c : cases) {
        BufferTimeStamper stamper;
        const std::optional<double> host = c.hostAge ? std::optional(uptime - *c.hostAge) : std::nullopt;
        EXPECT_NEAR(stamper.startTime(stamped(host, c.sampleTime), frames, rate, wall, uptime), c.expected,
                    1e-6)
            << c.stamp;
    }
}

TEST(BufferTimeStamper, FrameCountsFollowTheFirstAnchorOnTheSampleGrid)
{
    BufferTimeStamper stamper;
    // The first buffer arrives off the sample grid; the anchor goes to the nearest whole sample.
    const double firstArrival = utc(12, 0, 0.1) + 0.00004;
    const double first = stamper.startTime(stamped(std::nullopt, 0.0), frames, rate, firstArrival, uptime);
    EXPECT_NEAR(first, utc(12, 0, 0), 1.0 / rate);
    EXPECT_LT(offGrid(first), 0.01);
    // Later buffers come late, early, or after the wall clock was set 5 s ahead: only their frame count
    // counts, so each follows the one before by exactly its length.
    double previous = first;
    const double arrivalJitter[] = {0.030, -0.020, 5.0, 5.0};
    for (int k = 1; k <= 4; ++k) {
        const double wall = firstArrival + k * 0.1 + arrivalJitter[k - 1];
        const double start = stamper.startTime(stamped(std::nullopt, k * 800.0), frames, rate, wall, uptime);
        EXPECT_NEAR((start - previous) * rate, 800.0, 0.01) << k;
        EXPECT_LT(offGrid(start), 0.01) << k;
        previous = start;
    }
    // A fresh host time wins over the frame count, and leaves the anchor where it was.
    EXPECT_NEAR(stamper.startTime(stamped(uptime - 0.2, 4'000.0), frames, rate, utc(13, 0, 0), uptime),
                utc(13, 0, 0) - 0.2, 1e-6);
    EXPECT_NEAR(stamper.startTime(stamped(std::nullopt, 4'800.0), frames, rate, utc(13, 0, 0), uptime),
                first + 0.6, 1e-6);
}

TEST(BufferTimeStamper, AResetAnchorsTheNextInputAfresh)
{
    BufferTimeStamper stamper;
    stamper.startTime(stamped(std::nullopt, 0.0), frames, rate, utc(12, 0, 0.1), uptime);
    stamper.reset();
    // The new input counts from zero again, an hour later.
    EXPECT_NEAR(stamper.startTime(stamped(std::nullopt, 0.0), frames, rate, utc(13, 0, 0.1), uptime),
                utc(13, 0, 0), 1e-6);
    EXPECT_NEAR(stamper.startTime(stamped(std::nullopt, 800.0), frames, rate, utc(13, 0, 9), uptime),
                utc(13, 0, 0.1), 1e-6);
}

} // namespace
} // namespace velmo::test
