/*
 * Checks how the live cycle buffer cuts stamped PCM16 audio into digital-mode slots, and how the
 * waterfall buffer keeps a rolling history. Feeder appends ramp audio whose stamps follow from the
 * frames written, so skipping frames places a hole or a late start exactly where a test wants it.
 * A slot is returned once when audio past its end arrives, and again with 2 s of following audio
 * once that much has come. A later slot carries 2 s of preceding audio only when the slot before
 * it was accepted. Slots missing too much audio, audio stamped into a closed slot, and bad rates,
 * sizes or stamps yield nothing.
 */
#include "live/cycles/live_digital_cycle_buffer.h"
#include "live/cycles/live_waterfall_buffer.h"
#include "live_test_support.h"

#include <gtest/gtest.h>

namespace velmo::test
{
namespace
{

// Feeds gapless audio in fixed-size buffers from a start time and collects every cycle returned.
struct Feeder {
    LiveDigitalCycleBuffer& buffer;
    std::uint32_t rate;
    // Wall time of frame zero; each append is stamped start + written / rate.
    double start;
    // Frames accounted for so far, skipped ones included, so it is also the next frame's offset
    // from start.
    std::int64_t written = 0;
    std::vector<LiveDigitalCapturedCycle> cycles = {};

    // Returns the cycles of this call.
    std::vector<LiveDigitalCapturedCycle> feed(std::int64_t frames, std::int64_t chunk = 1024)
    {
        std::vector<LiveDigitalCapturedCycle> now;
        for (std::int64_t done = 0; done < frames; done += chunk) {
            // The last chunk is shortened so that exactly the requested frames go in; each chunk
            // continues the ramp from written.
            const std::int64_t c = std::min(chunk, frames - done);
            auto out = buffer.append(ramp(c, written), start + static_cast<double>(written) / rate);
            written += c;
            now.insert(now.end(), out.begin(), out.end());
        }
        cycles.insert(cycles.end(), now.begin(), now.end());
        return now;
    }
    // Advances time without appending, so the next append lands that many frames later and the
    // frames in between are never delivered.
    void skip(std::int64_t frames) { written += frames; }
};

TEST(LiveDigitalCycleBuffer, GaplessFT8DeliversEachSlotTwiceWithContext)
{
    LiveDigitalCycleBuffer buffer;
    ASSERT_TRUE(buffer.start(DigitalSlotMode::ft8, 48'000));
    Feeder feeder{buffer, 48'000, utc(12, 0, 0)};

    // 720,000 frames are exactly 15 s at 48 kHz, which fills the 12:00:00 slot to its last frame.
    EXPECT_TRUE(feeder.feed(720'000).empty()); // the slot closes only when later audio arrives
    std::vector<LiveDigitalCapturedCycle> first = feeder.feed(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].startedAt, utc(12, 0, 0));
    EXPECT_EQ(first[0].pcm16Samples, ramp(720'000, 0));
    EXPECT_FALSE(first[0].precedingPCM16Samples);
    EXPECT_FALSE(first[0].followingPCM16Samples);

    // Together with the frame above, this makes 95,999 frames past the slot; the next one
    // completes the 96,000 frames (2 s) that bring the second delivery.
    EXPECT_TRUE(feeder.feed(95'998).empty());
    std::vector<LiveDigitalCapturedCycle> second = feeder.feed(1);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].startedAt, utc(12, 0, 0));
    ASSERT_TRUE(second[0].followingPCM16Samples);
    EXPECT_EQ(*second[0].followingPCM16Samples, ramp(96'000, 720'000));

    // This brings the total to 1,440,001 frames, one past the end of the 12:00:15 slot, whose
    // preceding audio is the last 2 s of the first slot.
    feeder.feed(720'000 - 96'000 + 1);
    const LiveDigitalCapturedCycle& next = feeder.cycles.back();
    EXPECT_EQ(next.startedAt, utc(12, 0, 15));
    ASSERT_TRUE(next.precedingPCM16Samples);
    EXPECT_EQ(*next.precedingPCM16Samples, ramp(96'000, 720'000 - 96'000));
    EXPECT_EQ(buffer.internalGapFrames(), 0);
}

struct SlotCase {
    const char* name;
    // Seconds missing before the first frame of the slot.
    double leadSeconds;
    double holeSeconds; // in mid-slot
    bool accepted;
};

class SlotAcceptance : public ::testing::TestWithParam<SlotCase>
{
};

TEST_P(SlotAcceptance, MissingAudioAtTheEdgesAndInside)
{
    const SlotCase c = GetParam();
    LiveDigitalCycleBuffer buffer;
    buffer.start(DigitalSlotMode::ft8, 48'000);
    Feeder feeder{buffer, 48'000, utc(12, 0, 0)};
    // The lead is skipped at the slot start and the hole at frame 360,000 (7.5 s), and the final
    // extra frame closes the slot, so 720,001 frames are accounted for in every case.
    const auto lead = static_cast<std::int64_t>(std::llround(c.leadSeconds * 48'000));
    const auto hole = static_cast<std::int64_t>(std::llround(c.holeSeconds * 48'000));
    feeder.skip(lead);
    feeder.feed(360'000 - lead);
    feeder.skip(hole);
    feeder.feed(360'000 - hole + 1);
    ASSERT_EQ(feeder.cycles.size(), c.accepted ? 1u : 0u);
    // The hole is delivered as silence: frames 360,000 to 360,000 + hole - 1 read zero, and the
    // first frame after the hole carries ramp audio again.
    if (c.accepted && hole > 0) {
        EXPECT_EQ(sampleAt(feeder.cycles[0].pcm16Samples, 360'000), 0);
        EXPECT_EQ(sampleAt(feeder.cycles[0].pcm16Samples, 360'000 + hole - 1), 0);
        EXPECT_NE(sampleAt(feeder.cycles[0].pcm16Samples, 360'000 + hole), 0);
    }
}

// Up to 140 ms missing at the start, or 100 ms at the start plus 100 ms inside, is accepted; 160
// ms, 7 s, or 100 ms plus 200 ms is refused.
INSTANTIATE_TEST_SUITE_P(Cases, SlotAcceptance,
                         ::testing::Values(SlotCase{"lead140ms", 0.140, 0, true},
                                           SlotCase{"lead160ms", 0.160, 0, false},
                                           SlotCase{"lead7s", 7.0, 0, false},
                                           SlotCase{"lead100msHole200ms", 0.1, 0.2, false},
                                           SlotCase{"lead100msHole100ms", 0.1, 0.1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LiveDigitalCycleBuffer, RefusedFirstSlotLeavesNextWithoutPrecedingAudio)
{
    LiveDigitalCycleBuffer buffer;
    buffer.start(DigitalSlotMode::ft8, 48'000);
    Feeder feeder{buffer, 48'000, utc(12, 0, 7)};
    // Starting 7 s late, the 12:00:00 slot is refused; 8 s reach 12:00:15, and 15 s plus one frame
    // more close that slot, the only one returned.
    feeder.feed(8 * 48'000 + 15 * 48'000 + 1);
    ASSERT_EQ(feeder.cycles.size(), 1u);
    EXPECT_EQ(feeder.cycles[0].startedAt, utc(12, 0, 15));
    EXPECT_FALSE(feeder.cycles[0].precedingPCM16Samples);
}

TEST(LiveDigitalCycleBuffer, LateStartOfNextSlotGivesNoSecondDelivery)
{
    LiveDigitalCycleBuffer buffer;
    buffer.start(DigitalSlotMode::ft8, 48'000);
    Feeder feeder{buffer, 48'000, utc(12, 0, 0)};
    feeder.feed(720'000);
    // With the following audio starting 20 ms late, even 3 s of it bring no second delivery.
    feeder.skip(960); // 0.02 s
    feeder.feed(3 * 48'000);
    ASSERT_EQ(feeder.cycles.size(), 1u);
    EXPECT_FALSE(feeder.cycles[0].followingPCM16Samples);
}

TEST(LiveDigitalCycleBuffer, LateAudioIsPlacedByItsStamp)
{
    LiveDigitalCycleBuffer buffer;
    buffer.start(DigitalSlotMode::ft8, 48'000);
    Feeder feeder{buffer, 48'000, utc(12, 0, 0)};
    // After 16 s of audio, the 12:00:00 slot has been returned once and the stream stands at
    // 12:00:16.
    feeder.feed(720'000 + 48'000);
    // Into the closed 12:00:00 slot: nothing.
    EXPECT_TRUE(buffer.append(ramp(1024, 0), utc(12, 0, 14)).empty());
    // 0.5 s back within the current slot: overwrites, no hole.
    EXPECT_TRUE(buffer.append(PCM16Bytes(2048, 0), utc(12, 0, 15.5)).empty());
    // The 1,024 zero frames at 12:00:15.5 replace frames 24,000 to 25,023 of the current slot
    // instead of opening a gap.
    EXPECT_EQ(buffer.internalGapFrames(), 0);
    feeder.feed(720'000);
    // In order: slot 12:00:00 without and then with following audio, then slot 12:00:15.
    ASSERT_EQ(feeder.cycles.size(), 3u);
    const auto& overwritten = feeder.cycles[2].pcm16Samples;
    EXPECT_EQ(sampleAt(overwritten, 24'000), 0);
    EXPECT_EQ(sampleAt(overwritten, 24'000 + 1023), 0);
    EXPECT_NE(sampleAt(overwritten, 24'000 + 1024), 0);
}

TEST(LiveDigitalCycleBuffer, RefusesBadRatesTimesAndSizes)
{
    LiveDigitalCycleBuffer buffer;
    EXPECT_FALSE(buffer.start(DigitalSlotMode::ft8, 7'999));
    // Rates of 7,999 and 192,001 Hz are refused.
    EXPECT_FALSE(buffer.start(DigitalSlotMode::ft8, 192'001));
    EXPECT_TRUE(buffer.append(ramp(100, 0), utc(12, 0, 0)).empty()); // stopped
    ASSERT_TRUE(buffer.start(DigitalSlotMode::ft4, 44'100));
    // FT4 slots are 7.5 s long: 7.5 × 44,100 = 330,750 frames.
    EXPECT_EQ(LiveDigitalCycleBuffer::slotFrames(DigitalSlotMode::ft4, 44'100), 330'750);
    EXPECT_TRUE(buffer.append(PCM16Bytes(3, 1), utc(12, 0, 0)).empty());
    // Three bytes are not whole frames, and this buffer is 44,101 frames, one more than a second;
    // neither one, nor a negative or NaN stamp, returns a cycle.
    EXPECT_TRUE(buffer.append(PCM16Bytes(2 * 44'100 + 2, 1), utc(12, 0, 0)).empty());
    EXPECT_TRUE(buffer.append(ramp(10, 0), -1.0).empty());
    EXPECT_TRUE(buffer.append(ramp(10, 0), std::nan("")).empty());

    Feeder feeder{buffer, 44'100, utc(12, 0, 0)};
    // Fed in 0.1 s chunks, one slot plus 2 s ends just as the following audio is complete, so both
    // deliveries of the 12:00:00 slot come out.
    feeder.feed(330'750 + 88'200, 4410);
    ASSERT_EQ(feeder.cycles.size(), 2u);
    EXPECT_EQ(feeder.cycles[0].pcm16Samples.size(), 2u * 330'750);
    EXPECT_EQ(feeder.cycles[1].followingPCM16Samples->size(), 2u * 88'200);
}

TEST(LiveDigitalCycleBuffer, StopDiscardsTheSlotInProgress)
{
    LiveDigitalCycleBuffer buffer;
    buffer.start(DigitalSlotMode::ft8, 8'000);
    Feeder feeder{buffer, 8'000, utc(12, 0, 0)};
    feeder.feed(15 * 8'000 - 10, 800);
    // Stopping 10 frames short of the slot end discards the partial slot; after a restart nothing
    // of it is left to close.
    buffer.stop();
    EXPECT_TRUE(buffer.append(ramp(800, 0), utc(12, 0, 15)).empty());
    buffer.start(DigitalSlotMode::ft8, 8'000);
    EXPECT_TRUE(buffer.append(ramp(800, 0), utc(12, 0, 15)).empty());
}

TEST(LiveWaterfallBuffer, KeepsSixteenSecondsAndRendersOncePerSecond)
{
    LiveWaterfallBuffer waterfall;
    const std::uint32_t rate = 8'000;
    const double start = utc(12, 0, 0);
    int renders = 0;
    std::optional<WAVWaterfall> last;
    for (int k = 0; k < 20 * 10; ++k) { // 20 s in 0.1-s buffers
        auto w = waterfall.append(ramp(800, k * 800), start + k * 0.1, rate);
        if (k < 7) {
            EXPECT_FALSE(w) << "before 0.8 s of audio";
        }
        if (w) {
            ++renders;
            last = w;
        }
    }
    // Twice the stored frames equals 32 × rate, so 16 s of the 20 s fed are kept.
    EXPECT_EQ(waterfall.storedFrames() * 2, 32 * static_cast<std::int64_t>(rate));
    EXPECT_GE(renders, 19);
    EXPECT_LE(renders, 20);
    ASSERT_TRUE(last);
    // A render shows the last 15 s; the final one, made at 19.8 s, covers 4.8 s to 19.8 s.
    EXPECT_NEAR(last->durationSeconds, 15.0, 1e-9);
    EXPECT_NEAR(last->startSeconds, start + 4.8,
                1e-5); // drawn at 19.8 s: renders fall at 0.8 s + whole seconds

    // A buffer 0.3 s later than expected starts the history afresh.
    waterfall.append(ramp(800, 0), start + 20.3, rate);
    // Only the new buffer's 800 frames remain.
    EXPECT_EQ(waterfall.storedFrames(), 800);
}

} // namespace
} // namespace velmo::test
