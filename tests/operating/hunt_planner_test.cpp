/*
 * Checks DigitalHuntPlanner::rank, which takes heard observations (message, mode, cycle, audio
 * Hz), logbook contacts, preferred prefixes, an only-unworked flag, a minimum number of heard
 * cycles, the operator's own call and the dial frequency. It returns scored candidates with
 * reasons, a worked-band flag, a heard-cycle count and the latest observation. amateurBandName is
 * checked too, since the band reasons depend on it. The helpers fill the usual defaults: cycle 1,
 * 1000 Hz, ft8, a 20m dial.
 */
#include "operating/digital_hunt_planner.h"
#include "radio/amateur_bands.h"

#include "common/qt_printers.h"

#include <gtest/gtest.h>
#include <limits>

namespace velmo
{
namespace
{

using DigitalHuntPlanner::Candidate;
using DigitalHuntPlanner::Observation;

constexpr qint64 dial20m = 14'074'000;

LocalQSO logged(const QString& call, qint64 hertz, QSOMode mode)
{
    LocalQSO contact;
    contact.callsign = call;
    contact.frequencyHz = hertz;
    contact.mode = mode;
    return contact;
}

// Always a grid-bearing CQ, "CQ <call> FN42", which parse accepts.
Observation cq(const QString& call, qint64 cycle = 1, double audioHz = 1000, const QString& mode = "ft8")
{
    return {"CQ " + call + " FN42", mode, cycle, audioHz};
}

// No prefixes, no only-unworked filter, one cycle enough and no own call, so only observations,
// contacts and dial vary.
QList<Candidate> rank(const QList<Observation>& observations, const QList<LocalQSO>& contacts = {},
                      std::optional<qint64> dial = dial20m)
{
    return DigitalHuntPlanner::rank(observations, contacts, {}, false, 1, {}, dial);
}

// Band edges are inclusive: 14,000,000 and 14,350,000 Hz are both 20m, while one hertz outside
// either edge, zero or a negative value gives no band.
TEST(AmateurBands, NamesEveryFrequencyWithinTheTableEdges)
{
    const struct {
        qint64 hertz;
        std::optional<QString> band;
    } cases[] = {
        {14'000'000, "20m"}, {14'350'000, "20m"}, {13'999'999, {}},    {14'350'001, {}}, {5'300'000, "60m"},
        {29'700'000, "10m"}, {148'000'000, "2m"}, {1'800'000, "160m"}, {0, {}},          {-14'074'000, {}},
        {475'000, {}},       {432'000'000, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(amateurBandName(c.hertz), c.band) << c.hertz;
}

// The two CW-on-40m rows differ only in the dial: 45 with "No local QSO on 20m", 25 without it, so
// that reason is worth 20 here. A dial outside every band gives no band reason and workedBand
// false. Callsign matching ignores case, but Q1ABC/P counts as another station.
TEST(HuntPlanner, ScoresAgainstTheLogbook)
{
    const struct {
        const char* name;
        QList<LocalQSO> contacts;
        std::optional<qint64> dial;
        qint64 score;
        QStringList reasons;
        bool workedBand;
    } cases[] = {
        {"never logged", {}, dial20m, 100, {"New callsign in local logbook", "No local QSO on 20m"}, false},
        {"CW on 40m",
         {logged("Q1ABC", 7'030'000, QSOMode::cw)},
         dial20m,
         45,
         {"Worked in another mode", "No local QSO on 20m"},
         false},
        {"FT8 on 20m, logged in lower case",
         {logged("q1abc", 14'074'000, QSOMode::ft8)},
         dial20m,
         0,
         {"Worked in FT8", "Worked on 20m"},
         true},
        {"portable form is another station",
         {logged("Q1ABC/P", 14'074'000, QSOMode::ft8)},
         dial20m,
         100,
         {"New callsign in local logbook", "No local QSO on 20m"},
         false},
        {"no dial",
         {logged("Q1ABC", 7'030'000, QSOMode::cw)},
         std::nullopt,
         25,
         {"Worked in another mode"},
         false},
        {"dial outside the bands",
         {logged("Q1ABC", 14'074'000, QSOMode::ft8)},
         475'000,
         0,
         {"Worked in FT8"},
         false},
    };
    for (const auto& c : cases) {
        const QList<Candidate> ranked = rank({cq("Q1ABC")}, c.contacts, c.dial);
        ASSERT_EQ(ranked.size(), 1) << c.name;
        EXPECT_EQ(ranked.first().score, c.score) << c.name;
        EXPECT_EQ(ranked.first().reasons, c.reasons) << c.name;
        EXPECT_EQ(ranked.first().workedBand, c.workedBand) << c.name;
    }
}

TEST(HuntPlanner, OnlyUnworkedDropsEveryLoggedCall)
{
    const QList<LocalQSO> contacts{logged("Q1ABC", 14'074'000, QSOMode::ft8),
                                   logged("Q2DEF", 7'030'000, QSOMode::cw)};
    const auto ranked =
        DigitalHuntPlanner::rank({cq("Q1ABC"), cq("Q2DEF"), cq("Q3GHI")}, contacts, {}, true, 1, {}, dial20m);
    ASSERT_EQ(ranked.size(), 1);
    EXPECT_EQ(ranked.first().call, "Q3GHI");
}

// Cycles are counted per mode and cycle. Q2DEF has ft8 cycles 1 to 5 plus FT4 cycle 1, making 6.
// Q1ABC's two cycle-3 entries at different audio count once, making 3. The larger count scores and
// ranks higher. With a minimum of 2, Q1ABC, heard twice in cycle 7 only, is dropped.
TEST(HuntPlanner, CountsDistinctCyclesPerMode)
{
    const QList<Observation> heard{cq("Q1ABC", 3), cq("Q1ABC", 3, 1200), cq("Q1ABC", 4),
                                   cq("Q1ABC", 5), cq("Q2DEF", 1),       cq("Q2DEF", 1, 900, "FT4"),
                                   cq("Q2DEF", 2), cq("Q2DEF", 3),       cq("Q2DEF", 4),
                                   cq("Q2DEF", 5)};
    const auto ranked = rank(heard);
    ASSERT_EQ(ranked.size(), 2);
    EXPECT_EQ(ranked[0].call, "Q2DEF");
    EXPECT_EQ(ranked[0].heardCycles, 6);
    EXPECT_EQ(ranked[0].score, 120);
    EXPECT_EQ(ranked[1].call, "Q1ABC");
    EXPECT_EQ(ranked[1].heardCycles, 3);
    EXPECT_EQ(ranked[1].score, 110);
    EXPECT_EQ(ranked[1].reasons.last(), "Heard in 3 cycles");

    const auto twice = DigitalHuntPlanner::rank(
        {cq("Q1ABC", 7), cq("Q1ABC", 7, 500), cq("Q2DEF", 6), cq("Q2DEF", 7)}, {}, {}, false, 2, {}, dial20m);
    ASSERT_EQ(twice.size(), 1);
    EXPECT_EQ(twice.first().call, "Q2DEF");
}

TEST(HuntPlanner, ReadsOnlyCQsInTheAudioRangeFromOtherStations)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Audio must lie within 200 to 4000 Hz inclusive, and NaN is rejected. Directed, telemetry and
    // portable lines are ignored.
    const QList<Observation> heard{
        cq("Q1AAA", 1, 199.9),
        cq("Q1BBB", 1, 4000.1),
        cq("Q1CCC", 1, nan),
        cq("Q1DDD", 1, 200),
        cq("Q1EEE", 1, 4000),
        {"Q9XYZ Q1FFF -10", "FT8", 1, 1000},
        {"Telemetry hex: CQ Q1GGG FN42", "FT8", 1, 1000},
        {"CQ Q1HHH/P FN42", "FT8", 1, 1000},
        cq("Q9XYZ"),
    };
    // The own call " q9xyz\t" is trimmed and compared without case, so Q9XYZ's own CQ is left out.
    const auto ranked = DigitalHuntPlanner::rank(heard, {}, {}, false, 1, " q9xyz\t", dial20m);
    QStringList calls;
    for (const Candidate& c : ranked)
        calls.append(c.call);
    EXPECT_EQ(calls, (QStringList{"Q1DDD", "Q1EEE"}));
    EXPECT_TRUE(DigitalHuntPlanner::rank({}, {}).isEmpty());
}

TEST(HuntPlanner, PreferredPrefixesAddPointsOnce)
{
    const auto score = [](const QStringList& prefixes) {
        return DigitalHuntPlanner::rank({cq("Q1ABC")}, {}, prefixes, false, 1, {}, dial20m).first().score;
    };
    // Both " q1 " and "Q" match Q1ABC, yet 35 is added only once. An empty prefix, one longer than
    // the call, or one holding "/" or "-" adds nothing.
    EXPECT_EQ(score({" q1 ", "Q"}), 135);
    EXPECT_EQ(score({"Q1ABCDE", "Q1/", "Q-", "", "Q2"}), 100);
}

TEST(HuntPlanner, BreaksTiesByLatestCycleThenCall)
{
    // All four score alike, so Q2BBB leads with the latest cycle, 9. The cycle-8 calls then follow
    // in call order, whatever their audio.
    const auto ranked = rank({cq("Q3CCC", 8), cq("Q2BBB", 9), cq("Q1AAA", 8), cq("Q0ZZZ", 8, 400)});
    QStringList calls;
    for (const Candidate& c : ranked)
        calls.append(c.call);
    EXPECT_EQ(calls, (QStringList{"Q2BBB", "Q0ZZZ", "Q1AAA", "Q3CCC"}));
}

TEST(HuntPlanner, LatestObservationIsTheLowestAudioOfTheLastCycle)
{
    // Among the cycle-5 entries the lowest audio, 700 Hz, is chosen. Its mode is reported
    // upper-cased as FT8, and its text is kept without the DX form.
    const auto ranked = rank({cq("Q1ABC", 4, 800),
                              {"CQ DX Q1ABC FN42", "ft4", 5, 1500},
                              {"CQ Q1ABC FN42", "ft8", 5, 700},
                              cq("Q1ABC", 5, 700)});
    ASSERT_EQ(ranked.size(), 1);
    const Candidate& c = ranked.first();
    EXPECT_EQ(c.latestMessage, "CQ Q1ABC FN42");
    EXPECT_EQ(c.mode, "FT8");
    EXPECT_EQ(c.audioHz, 700);
    EXPECT_EQ(c.lastCycle, 5);
}

} // namespace
} // namespace velmo
