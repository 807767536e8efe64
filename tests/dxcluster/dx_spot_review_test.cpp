/*
 * Tests the filtering by DXSpotReview::visible on spot age, the allowed future margin, band, mode
 * and whether the call is in the logbook. It also tests DXCallHistory, which answers "worked" and
 * "worked on this band" from logged contacts. Its answers are compared with a plain scan of the
 * logbook over random logbooks, and its update is checked after appends, in-place edits and
 * clearing. Helpers build spots and contacts around one fixed "now", so ages are exact seconds.
 */
#include "dxcluster/dx_spot_review.h"

#include "dxcluster/dx_call_history.h"

#include "common/qt_printers.h"
#include "dxcluster/worked_before_scan.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

const QDateTime now(QDate(2026, 3, 14), QTime(13, 0), Qt::UTC);

// A negative secondsAgo places the spot in the future, and the comment is left empty.
DXSpot spot(const QString& call, qint64 hertz = 14'074'000, qint64 secondsAgo = 60,
            const QString& mode = "FT8")
{
    return {call, "Q2XYZ", hertz, "", now.addSecs(-secondsAgo), mode};
}

// Every contact is logged as CW, and only call and frequency vary.
LocalQSO contact(const QString& call, qint64 hertz = 14'074'000)
{
    LocalQSO qso;
    qso.callsign = call;
    qso.frequencyHz = hertz;
    qso.mode = QSOMode::cw;
    return qso;
}

QStringList calls(const QList<DXSpot>& spots)
{
    QStringList list;
    for (const DXSpot& s : spots)
        list.append(s.call);
    return list;
}

// A spot may be up to 300 seconds ahead of now; 301 is dropped. An age of 15 keeps 900 seconds and
// drops 901, and future spots within the margin still pass. No limit keeps a thirty-day-old spot.
// "40m" keeps 7,074,000 and drops 6,999,999. "SSB" matches none of FT8, Unknown or USB. Worked
// calls match ignoring case but in full, so Q1ABC and Q1ABC/P never match each other. The input
// order is kept.
TEST(DXSpotReview, FiltersByTimeBandModeAndLogbook)
{
    const QList<DXSpot> none;
    const struct {
        const char* name;
        QList<DXSpot> spots;
        QList<LocalQSO> contacts;
        std::optional<qint64> age;
        std::optional<QString> band;
        std::optional<QString> mode;
        bool unworked;
        QStringList shown;
    } cases[] = {
        {"future edge",
         {spot("Q1AAA", 14'074'000, -300), spot("Q1BBB", 14'074'000, -301)},
         {},
         {},
         {},
         {},
         false,
         {"Q1AAA"}},
        {"age edge",
         {spot("Q1AAA", 14'074'000, 900), spot("Q1BBB", 14'074'000, 901), spot("Q1CCC", 14'074'000, -200)},
         {},
         15,
         {},
         {},
         false,
         {"Q1AAA", "Q1CCC"}},
        {"no age limit", {spot("Q1AAA", 14'074'000, 86'400 * 30)}, {}, {}, {}, {}, false, {"Q1AAA"}},
        {"band",
         {spot("Q1AAA", 7'074'000), spot("Q1BBB", 6'999'999), spot("Q1CCC", 14'074'000)},
         {},
         {},
         "40m",
         {},
         false,
         {"Q1AAA"}},
        {"mode",
         {spot("Q1AAA"), spot("Q1BBB", 14'074'000, 60, "Unknown"), spot("Q1CCC", 14'200'000, 60, "USB")},
         {},
         {},
         {},
         "SSB",
         false,
         {}},
        {"unworked",
         {spot("Q1ABC"), spot("Q1ABC/P"), spot("Q2DEF")},
         {contact("q1abc")},
         {},
         {},
         {},
         true,
         {"Q1ABC/P", "Q2DEF"}},
        {"portable contact", {spot("Q1ABC")}, {contact("Q1ABC/P")}, {}, {}, {}, true, {"Q1ABC"}},
        {"empty logbook", {spot("Q1ABC")}, {}, {}, {}, {}, true, {"Q1ABC"}},
        {"input order kept",
         {spot("Q3CCC", 14'074'000, 10), spot("Q1AAA", 14'074'000, 500), spot("Q2BBB", 14'074'000, 5)},
         {},
         {},
         "20m",
         "FT8",
         false,
         {"Q3CCC", "Q1AAA", "Q2BBB"}},
    };
    // Both entries, the built history and the plain contact list, must give the same visible list.
    for (const auto& c : cases) {
        EXPECT_EQ(calls(DXSpotReview::visible(c.spots, DXCallHistory(c.contacts), now, c.age, c.band, c.mode,
                                              c.unworked)),
                  c.shown)
            << c.name;
        // The entry over the contacts themselves answers the same.
        EXPECT_EQ(calls(DXSpotReview::visible(c.spots, c.contacts, now, c.age, c.band, c.mode, c.unworked)),
                  c.shown)
            << c.name << " (over the contacts)";
    }
}

// Matching ignores case, and 14.074 and 14.020 MHz share a band while 7 MHz does not. 475 kHz on
// both sides still gives false, so that frequency counts as being on no band. The portable form is
// a different call.
TEST(DXCallHistory, WorkedOnBandComparesBandsOfTheSameCall)
{
    EXPECT_TRUE(DXCallHistory({contact("q1abc", 14'074'000)}).workedOnBand(spot("Q1ABC", 14'020'000)));
    EXPECT_FALSE(DXCallHistory({contact("Q1ABC", 7'074'000)}).workedOnBand(spot("Q1ABC", 14'020'000)));
    EXPECT_FALSE(DXCallHistory({contact("Q1ABC", 475'000)}).workedOnBand(spot("Q1ABC", 475'000)));
    EXPECT_FALSE(DXCallHistory({contact("Q1ABC/P", 14'074'000)}).workedOnBand(spot("Q1ABC", 14'020'000)));
    EXPECT_TRUE(DXSpotReview::workedOnBand(spot("Q1ABC", 14'020'000), {contact("q1abc", 14'074'000)}));
    EXPECT_FALSE(DXSpotReview::workedOnBand(spot("Q1ABC", 14'020'000), {contact("Q1ABC", 7'074'000)}));
}

// Random logbooks of 0 to 5 contacts, with edge frequencies around 14.35 MHz, 148 MHz and zero,
// must give the same answers as the scans. visible with unworked set must drop exactly the spots
// the scan calls worked.
TEST(DXCallHistory, AnswersAsTheLogbookScan)
{
    // Few calls and frequencies, so calls meet again in other cases, bands and forms.
    const QString calls[] = {"Q1ABC", "q1abc", "Q1ABC/P", "Q2DEF", "Q3GHI"};
    const qint64 hertz[] = {14'020'000, 14'350'000, 14'350'001, 7'074'000, 475'000, 148'000'000, 0};
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        QList<LocalQSO> logbook;
        for (int i = random.bounded(6); i > 0; --i)
            logbook.append(contact(calls[random.bounded(5)], hertz[random.bounded(7)]));
        const DXCallHistory history(logbook);
        QList<DXSpot> spotted;
        for (const QString& call : calls) {
            for (const qint64 frequency : hertz) {
                // Spots carry upper-case calls, while the logbook may hold any case.
                spotted.append(spot(call.toUpper(), frequency));
                const DXSpot& last = spotted.last();
                EXPECT_EQ(history.worked(last.call), testing::workedByScan(last, logbook)) << round;
                EXPECT_EQ(history.workedOnBand(last), testing::workedOnBandByScan(last, logbook))
                    << round << " " << last.call.toStdString() << " " << frequency;
            }
        }
        QList<DXSpot> unworked = spotted;
        unworked.removeIf([&](const DXSpot& s) { return testing::workedByScan(s, logbook); });
        EXPECT_EQ(DXSpotReview::visible(spotted, history, now, {}, {}, {}, true), unworked) << round;
    }
}

// After each update the history must match the current logbook: an appended contact, an edited
// frequency with the same count, and an empty logbook, which also makes isEmpty true.
TEST(DXCallHistory, FollowsTheLogbookWhenItChanges)
{
    QList<LocalQSO> logbook{contact("Q1ABC", 14'074'000)};
    DXCallHistory history(logbook);
    EXPECT_TRUE(history.workedOnBand(spot("Q1ABC", 14'020'000)));

    logbook.append(contact("q2def", 7'074'000));
    history.update(logbook);
    EXPECT_TRUE(history.worked("Q2DEF"));

    // Written in place, same length.
    logbook[0].frequencyHz = 7'000'000;
    history.update(logbook);
    EXPECT_FALSE(history.workedOnBand(spot("Q1ABC", 14'020'000)));
    EXPECT_TRUE(history.workedOnBand(spot("Q1ABC", 7'200'000)));

    logbook.clear();
    history.update(logbook);
    EXPECT_FALSE(history.worked("Q1ABC"));
    EXPECT_TRUE(history.isEmpty());
}

} // namespace
} // namespace velmo
