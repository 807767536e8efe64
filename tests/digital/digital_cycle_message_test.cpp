#include "digital/digital_cycle_message.h"
#include "digital/digital_mode_rules.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

FT8ValidatedCandidate scannedFT8Candidate(double start, double base, FT8MessageUnpackStatus status,
                                          const char* text, bool parity = false)
{
    FT8ValidatedCandidate c{};
    c.sync.startSeconds = start;
    c.sync.baseFrequencyHz = base;
    c.message.status = status;
    c.message.i3 = 1;
    c.message.text = std::string(text);
    c.usedParityReconstruction = parity;
    return c;
}

DigitalCycleMessage cycleRow(std::int64_t id, double hz)
{
    return {id, "0.00 s", hz, QString::number(id), std::nullopt};
}

TEST(DigitalCycleMessageTest, WAVRowsAreSortedStablyAndKeepTheirBatchPositions)
{
    FT8RecordingScanResult scan;
    scan.segments.resize(2);
    auto& validated = scan.segments[1].batch.validated;
    validated.push_back(scannedFT8Candidate(15.5, 1800, FT8MessageUnpackStatus::standard, "CQ K1ABC FN42"));
    validated.push_back(
        scannedFT8Candidate(15.6, 900, FT8MessageUnpackStatus::telemetry, "0123456789ABCDEF01", true));
    validated.push_back(scannedFT8Candidate(16.25, 1800, FT8MessageUnpackStatus::freeText, "TNX 73"));

    const std::vector<DigitalCycleMessage> rows = DigitalCycleMessages::cycleMessages(&scan, 1);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, 1);
    EXPECT_EQ(rows[0].text, "Telemetry hex: 0123456789ABCDEF01");
    EXPECT_EQ(rows[0].recoveryLabel, QString("Parity recovery"));
    EXPECT_EQ(rows[0].timeLabel, "15.60 s");
    // Equal frequencies keep the batch order, so the ids are not ascending after the sort.
    EXPECT_EQ(rows[1].id, 0);
    EXPECT_EQ(rows[2].id, 2);
    EXPECT_EQ(rows[2].timeLabel, "16.25 s");
    EXPECT_FALSE(rows[1].recoveryLabel);
}

TEST(DigitalCycleMessageTest, OnlyCyclesOfAnExistingScanCountAsScanned)
{
    FT8RecordingScanResult stopped; // stopped after two of four sections
    stopped.totalSegments = 4;
    stopped.segments.resize(2);
    EXPECT_TRUE(DigitalCycleMessages::cycleWasScanned(&stopped, 0));
    EXPECT_TRUE(DigitalCycleMessages::cycleWasScanned(&stopped, 1));
    EXPECT_FALSE(DigitalCycleMessages::cycleWasScanned(&stopped, 2));
    EXPECT_FALSE(DigitalCycleMessages::cycleWasScanned(&stopped, -1));
    EXPECT_TRUE(DigitalCycleMessages::cycleMessages(&stopped, 3).empty());

    const FT4RecordingScanResult* none = nullptr;
    EXPECT_FALSE(DigitalCycleMessages::cycleWasScanned(none, 0));
    EXPECT_TRUE(DigitalCycleMessages::cycleMessages(none, 0).empty());
}

TEST(DigitalCycleMessageTest, FT4RowsCarryNoRecoveryLabelAndMayLackText)
{
    FT4RecordingScanResult scan;
    scan.segments.resize(1);
    FT4ValidatedCandidate withText{};
    withText.sync.startSeconds = 0.5;
    withText.sync.baseFrequencyHz = 1200;
    withText.inspection.message = FT8MessageUnpackResult{FT8MessageUnpackStatus::standard, 1, std::nullopt,
                                                         std::string("K1ABC W9XYZ -10")};
    scan.segments[0].batch.validated.push_back(withText);
    const std::vector<DigitalCycleMessage> rows = DigitalCycleMessages::cycleMessages(&scan, 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "K1ABC W9XYZ -10");
    EXPECT_EQ(rows[0].timeLabel, "0.50 s");
    EXPECT_FALSE(rows[0].recoveryLabel);
}

TEST(DigitalCycleMessageTest, RxSubsetIncludesItsEdgesOnly)
{
    const std::vector<DigitalCycleMessage> rows{cycleRow(0, 1449.9), cycleRow(1, 1450.0), cycleRow(2, 1549.9),
                                                cycleRow(3, 1550.0), cycleRow(4, 1550.1), cycleRow(5, 1550.5),
                                                cycleRow(6, 1600.0)};
    struct Case {
        DigitalSlotMode mode;
        std::vector<std::int64_t> ids;
    };
    for (const Case& c :
         {Case{DigitalSlotMode::ft8, {1, 2, 3}}, Case{DigitalSlotMode::ft4, {0, 1, 2, 3, 4, 5, 6}}}) {
        std::vector<std::int64_t> ids;
        for (const DigitalCycleMessage& r :
             DigitalCycleMessages::rxSubset(rows, 1500.0, DigitalModeRules::rxHalfWidthHz(c.mode)))
            ids.push_back(r.id);
        EXPECT_EQ(ids, c.ids) << rawValue(c.mode);
    }
}

TEST(DigitalCycleMessageTest, WaterfallClickChoosesWholeHertzAcrossTheBand)
{
    struct Case {
        double x;
        double expected;
    };
    for (const Case& c : {Case{100, 1150}, Case{-30, 200}, Case{450, 4000}, Case{0, 200}, Case{400, 4000}}) {
        EXPECT_EQ(DigitalCycleMessages::receiveAudioHzAt(c.x, 400, 200, 4000), c.expected) << c.x;
    }
    // Halves round away from zero; a view without width counts as its left edge.
    EXPECT_EQ(DigitalCycleMessages::receiveAudioHzAt(0.5, 3800, 0, 3800), 1.0);
    EXPECT_EQ(DigitalCycleMessages::receiveAudioHzAt(10, 0, 200, 4000), 200.0);
}

} // namespace
} // namespace velmo
