// The quit's start stops every computation under way, a whole-file scan included, without its owner going
// first: from then on every stop flag reads as set. That lasts for the rest of the process, so these tests
// have a process of their own and run in the order written.
#include "ft8/scan/ft4_recording_scan.h"
#include "ft8/scan/ft8_recording_scan.h"
#include "support/process_end.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>

namespace velmo
{
namespace
{

// A mono 16-bit recording of noise: every section is scanned in full, whatever it holds.
std::filesystem::path noiseRecording(const QTemporaryDir& dir, double seconds)
{
    const std::filesystem::path path = dir.filePath("noise.wav").toStdString();
    const auto frames = static_cast<std::uint32_t>(seconds * 12000);
    std::ofstream out(path, std::ios::binary);
    const auto put = [&out](auto value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xff));
    };
    out.write("RIFF", 4);
    put(36 + frames * 2, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(12000, 4);
    put(24000, 4);
    put(2, 2);
    put(16, 2);
    out.write("data", 4);
    put(frames * 2, 4);
    std::mt19937 noise(7);
    std::normal_distribution<double> level(0, 600);
    for (std::uint32_t i = 0; i < frames; ++i)
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(level(noise))), 2);
    return path;
}

TEST(ComputationsAtQuit, AQuitStopsAWholeFileScanUnderWayAndAnyStartedAfterIt)
{
    QTemporaryDir dir;
    const auto recording = noiseRecording(dir, 75);
    // The scan's own token is never cancelled: only the quit's start stops it.
    FT8ScanCancellation ft8Token;
    const FT8RecordingScanResult during = FT8RecordingScan::scan(recording, ft8Token, {}, [](int kept, int) {
        if (kept == 1)
            beginProcessEnd();
    });
    EXPECT_GT(during.totalSegments, 2);
    EXPECT_EQ(during.segments.size(), 1u);
    EXPECT_FALSE(during.completed);
    EXPECT_FALSE(during.failure);

    FT4ScanCancellation ft4Token;
    const FT4RecordingScanResult after = FT4RecordingScan::scan(recording, ft4Token, {}, {});
    EXPECT_GT(after.totalSegments, 0);
    EXPECT_TRUE(after.segments.empty());
    EXPECT_FALSE(after.completed);
    EXPECT_FALSE(after.failure);
}

} // namespace
} // namespace velmo
