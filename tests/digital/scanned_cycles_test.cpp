/*
 * Checks that decodedCycles turns a recording scan into one cycle per scanned segment, for FT8 and
 * FT4 alike. The cycles follow the segments list, not totalSegments. Each cycle is stamped with
 * its slot start and lists its readable messages in batch order, with ids, display text and
 * recovery labels as asserted.
 */
#include "digital/scanned_cycles.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

// Fills only the sync timing, the unpacked message and the parity flag, with i3 fixed at 1.
// Everything else stays value-initialised.
FT8ValidatedCandidate ft8Candidate(double start, double base, FT8MessageUnpackStatus status,
                                   std::optional<std::string> text, bool parity = false)
{
    FT8ValidatedCandidate c{};
    c.sync.startSeconds = start;
    c.sync.baseFrequencyHz = base;
    c.message.status = status;
    c.message.i3 = 1;
    c.message.text = std::move(text);
    c.usedParityReconstruction = parity;
    return c;
}

FT4ValidatedCandidate ft4Candidate(double start, double base, std::optional<std::string> text)
{
    FT4ValidatedCandidate c{};
    c.sync.startSeconds = start;
    c.sync.baseFrequencyHz = base;
    // A null text leaves inspection.message unset, giving a candidate with nothing readable to
    // list.
    if (text)
        c.inspection.message =
            FT8MessageUnpackResult{FT8MessageUnpackStatus::standard, 1, std::nullopt, std::move(text)};
    return c;
}

TEST(ScannedCycles, EachSegmentBecomesACycleOfItsMessagesInBatchOrder)
{
    FT8RecordingScanResult stopped; // stopped after two of four sections
    // totalSegments says 4, but only two segments exist and two cycles are expected, so the cycles
    // come from the segments actually scanned.
    stopped.totalSegments = 4;
    stopped.segments.resize(2);
    stopped.segments[1].batch.validated = {
        ft8Candidate(15.5, 1800, FT8MessageUnpackStatus::standard, "CQ K1ABC FN42"),
        ft8Candidate(15.6, 900, FT8MessageUnpackStatus::telemetry, "0123456789ABCDEF01", true),
        ft8Candidate(16.25, 1800, FT8MessageUnpackStatus::freeText, "TNX 73")};

    const std::vector<LiveDigitalDecodedCycle> cycles = decodedCycles(stopped);
    ASSERT_EQ(cycles.size(), 2u);
    EXPECT_EQ(cycles[0].mode, DigitalSlotMode::ft8);
    EXPECT_TRUE(cycles[0].messages.empty());
    // The expected start is 15.0 for segment 1, the start of its slot, not the 15.5 of its first
    // message.
    EXPECT_EQ(cycles[1].startedAt, 15.0);
    EXPECT_FALSE(cycles[1].waterfall);
    ASSERT_EQ(cycles[1].messages.size(), 3u);
    EXPECT_EQ(cycles[1].messages[0],
              (LiveDigitalDecodedMessage{0, 15.5, 1800, "CQ K1ABC FN42", std::nullopt}));
    // Telemetry text gains the "Telemetry hex: " prefix and the parity flag becomes the "Parity
    // recovery" label. The id 1 is the message's position in the batch.
    EXPECT_EQ(cycles[1].messages[1],
              (LiveDigitalDecodedMessage{1, 15.6, 900, "Telemetry hex: 0123456789ABCDEF01",
                                         QString("Parity recovery")}));
    EXPECT_EQ(cycles[1].messages[2].text, "TNX 73");
}

TEST(ScannedCycles, FT4MessagesCarryNoRecoveryLabelAndOnlyReadableOnesAreListed)
{
    FT4RecordingScanResult scan;
    scan.segments.resize(2);
    scan.segments[1].batch.validated = {ft4Candidate(8.1, 1400, std::nullopt),
                                        ft4Candidate(8.0, 1200, "K1ABC W9XYZ -10")};
    const std::vector<LiveDigitalDecodedCycle> cycles = decodedCycles(scan);
    ASSERT_EQ(cycles.size(), 2u);
    EXPECT_EQ(cycles[1].mode, DigitalSlotMode::ft4);
    // For FT4 the same segment index gives 7.5, the start of the second 7.5-second slot.
    EXPECT_EQ(cycles[1].startedAt, 7.5);
    // The ids count readable messages, as the rows did.
    ASSERT_EQ(cycles[1].messages.size(), 1u);
    // The text-less first candidate is skipped, so the second candidate in the batch is the one
    // listed, and it gets id 0.
    EXPECT_EQ(cycles[1].messages[0],
              (LiveDigitalDecodedMessage{0, 8.0, 1200, "K1ABC W9XYZ -10", std::nullopt}));
}

} // namespace
} // namespace velmo
