/*
 * Checks the DigitalCycleMessages helpers. They turn a decoded cycle into table rows sorted by
 * frequency and into waterfall markers kept in cycle order. They also check which cycle indices
 * were scanned, pick the rows within a mode's receive window round a chosen frequency, and map a
 * waterfall click to a whole-hertz audio frequency. Table-driven cases stream the failing input
 * into the assertion message.
 */
#include "digital/digital_cycle_message.h"
#include "digital/digital_mode_rules.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

// Only id and frequency matter to rxSubset; the time label is fixed and the text is the id, so
// each row is still distinct.
DigitalCycleMessage cycleRow(std::int64_t id, double hz)
{
    return {id, "0.00 s", hz, QString::number(id), std::nullopt};
}

TEST(DigitalCycleMessageTest, RowsAreSortedStablyByFrequencyAndKeepTheMessageIds)
{
    LiveDigitalDecodedCycle cycle;
    cycle.messages = {{0, 15.5, 1800, "CQ K1ABC FN42", std::nullopt},
                      {1, 15.6, 900, "Telemetry hex: 0123456789ABCDEF01", "Parity recovery"},
                      {2, 16.25, 1800, "TNX 73", std::nullopt}};
    const std::vector<DigitalCycleMessage> rows =
        DigitalCycleMessages::cycleRows(cycle, DigitalCycleMessages::fileTimeLabel);
    ASSERT_EQ(rows.size(), 3u);
    // The 900 Hz message sorts first, and its 15.6 seconds is formatted to two decimals as "15.60
    // s". Its optional note is carried into the row unchanged.
    EXPECT_EQ(rows[0], (DigitalCycleMessage{1, "15.60 s", 900, "Telemetry hex: 0123456789ABCDEF01",
                                            QString("Parity recovery")}));
    // Equal frequencies keep the cycle's order, so the ids are not ascending after the sort.
    EXPECT_EQ(rows[1].id, 0);
    EXPECT_EQ(rows[2].id, 2);
    EXPECT_EQ(rows[2].timeLabel, "16.25 s");
    // Markers keep the cycle's order: the dots are drawn in it.
    const std::vector<WaterfallDecodeMarker> markers = DigitalCycleMessages::cycleMarkers(cycle, 15);
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[1].baseFrequencyHz, 900);
    // startSeconds is the message time less the cycle start passed in: 16.25 − 15 = 1.25.
    EXPECT_DOUBLE_EQ(markers[2].startSeconds, 1.25);
    EXPECT_DOUBLE_EQ(markers[2].durationSeconds, 12.64);
}

TEST(DigitalCycleMessageTest, OnlyCyclesInTheListCountAsScanned)
{
    // cycleWasScanned and cycleAt accept only indices within the list. Negative and past-the-end
    // indices both fail, and an empty list accepts none.
    const std::vector<LiveDigitalDecodedCycle> two(2); // a scan stopped after two sections
    for (const std::int64_t cycle : {0, 1})
        EXPECT_TRUE(DigitalCycleMessages::cycleWasScanned(two, cycle));
    for (const std::int64_t cycle : {-1, 2})
        EXPECT_FALSE(DigitalCycleMessages::cycleWasScanned(two, cycle));
    EXPECT_FALSE(DigitalCycleMessages::cycleWasScanned({}, 0));
    // cycleAt returns the address of the element in the list passed in, so the pointer is only
    // valid while that vector lives.
    EXPECT_EQ(DigitalCycleMessages::cycleAt(two, 0), &two[0]);
    EXPECT_EQ(DigitalCycleMessages::cycleAt(two, 1), &two[1]);
    EXPECT_EQ(DigitalCycleMessages::cycleAt(two, 2), nullptr);
    EXPECT_EQ(DigitalCycleMessages::cycleAt(two, -1), nullptr);
    EXPECT_EQ(DigitalCycleMessages::cycleAt({}, 0), nullptr);
}

TEST(DigitalCycleMessageTest, RxSubsetIncludesItsEdgesOnly)
{
    // The frequencies sit just inside, on and just outside 1500 ± 50 Hz, so the expected ids show
    // the edges are inclusive. For ft8, 1450.0 and 1550.0 are kept while 1449.9 and 1550.1 are
    // dropped. ft4's wider half width takes in every row up to 1600.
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
        // The mode's raw value labels a failure, so the case that broke shows in the output.
        EXPECT_EQ(ids, c.ids) << rawValue(c.mode);
    }
}

TEST(DigitalCycleMessageTest, WaterfallClickChoosesWholeHertzAcrossTheBand)
{
    struct Case {
        double x;
        double expected;
    };
    // Arguments are click x, view width, low Hz and high Hz. x = 100 of 400 gives 200 + 100 / 400
    // × 3800 = 1150. x = −30 clamps to the low edge 200, and x = 450 clamps to the high edge 4000.
    for (const Case& c : {Case{100, 1150}, Case{-30, 200}, Case{450, 4000}, Case{0, 200}, Case{400, 4000}}) {
        EXPECT_EQ(DigitalCycleMessages::receiveAudioHzAt(c.x, 400, 200, 4000), c.expected) << c.x;
    }
    // Halves round away from zero; a view without width counts as its left edge.
    EXPECT_EQ(DigitalCycleMessages::receiveAudioHzAt(0.5, 3800, 0, 3800), 1.0);
    EXPECT_EQ(DigitalCycleMessages::receiveAudioHzAt(10, 0, 200, 4000), 200.0);
}

} // namespace
} // namespace velmo
