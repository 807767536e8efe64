/*
 * Tests the logbook's text search, its date, mode, radio and frequency filters, frequency-range
 * parsing, paging and display order. Each test builds contacts with the shared test helpers and
 * sets only the criteria it needs on a LogbookSearch::Criteria. It then compares the callsigns
 * that come back, in order. The frequency parser, pagination and title lookups are checked
 * directly through the values they return.
 */
#include "logbook/logbook_search.h"
#include "logbook_test_support.h"

namespace velmo::logbook_search_test
{
namespace
{
using namespace logbook_test;
using Kind = LogbookFrequencyFilter::Kind;

// Reduces a result list to its callsigns in order, so every expectation also checks the order the
// filter keeps.
QStringList calls(const QList<LocalQSO>& list)
{
    QStringList out;
    for (const LocalQSO& qso : list)
        out.append(qso.callsign);
    return out;
}

// Runs a search with only the text query set; every other criterion stays at its default, so only
// text matching decides the result.
QStringList search(const QList<LocalQSO>& list, const QString& query)
{
    LogbookSearch::Criteria criteria;
    criteria.query = query;
    return calls(LogbookSearch::filter(list, criteria));
}

TEST(LogbookTextSearch, EveryTermMustOccurInSomeSearchedField)
{
    LocalQSO cw = contact(QStringLiteral("K1ABC"));
    cw.mode = QSOMode::cw;
    cw.frequencyHz = 7'030'000;
    LocalQSO notes = contact(QStringLiteral("DL2XYZ"));
    notes.notes = QStringLiteral("heard k1 on cw");
    LocalQSO ft8 = contact(QStringLiteral("JA1ZZZ"));
    ft8.sentReport = QStringLiteral("599");
    LocalQSO imported = contact(QStringLiteral("VK3AA"));
    imported.mode = QSOMode::other;
    imported.originalADIFMode = QStringLiteral("SSB");
    imported.originalADIFSubmode = QStringLiteral("USB");
    LocalQSO accented = contact(QStringLiteral("F5ABC"));
    accented.notes = QString::fromUtf8("Tr\u00e8s bien, caf\u00e9");
    const QList<LocalQSO> list{cw, notes, ft8, imported, accented};

    // Both terms must match, each in any searched field. K1ABC has k1 in its callsign and cw in
    // its mode; DL2XYZ has both in its notes.
    EXPECT_EQ(search(list, QStringLiteral("k1 cw")), (QStringList{"K1ABC", "DL2XYZ"}));
    // The frequency is matched as MHz text, so the cw contact, moved to 7,030,000 Hz, is the only
    // one that drops out.
    EXPECT_EQ(search(list, QStringLiteral("14.074")), (QStringList{"DL2XYZ", "JA1ZZZ", "VK3AA", "F5ABC"}));
    // Hertz digits without the decimal point match no frequency text.
    EXPECT_TRUE(search(list, QStringLiteral("14074")).isEmpty());
    EXPECT_TRUE(search(list, QStringLiteral("599")).isEmpty()); // reports are not searched
    // The imported ADIF submode is a searched field even though the mode is other.
    EXPECT_EQ(search(list, QStringLiteral("usb")), QStringList{"VK3AA"});
    // Case and accents are both ignored: CAFE matches café and tres matches Très.
    EXPECT_EQ(search(list, QStringLiteral("CAFE tres")), QStringList{"F5ABC"});
    EXPECT_EQ(search(list, QString::fromUtf8("TR\u00c8S")), QStringList{"F5ABC"});

    LocalQSO plain = contact(QStringLiteral("G4ABC"));
    plain.notes = QStringLiteral("cafe");
    // The folding works the other way too: an accented query matches plain stored text.
    EXPECT_EQ(search({plain}, QString::fromUtf8("caf\u00e9")), QStringList{"G4ABC"});
}

TEST(LogbookTextSearch, NoTestReturnsTheVeryListPassedIn)
{
    // A query of only whitespace means no text test at all, and no other criterion is set.
    const QList<LocalQSO> list = contacts(3);
    LogbookSearch::Criteria criteria;
    criteria.query = QStringLiteral(" \t\n ");
    // Comparing constData shows the result shares storage with the input list rather than being a
    // filtered copy.
    EXPECT_EQ(LogbookSearch::filter(list, criteria).constData(), list.constData());
}

TEST(LogbookFilters, PastDaysIncludeTheBoundaryAndExcludeTheFuture)
{
    // EDGE1 is exactly seven days back (604,800 = 7 × 86,400 s) and is kept. OLD1, one second
    // older, is dropped, and FUT1, one second after now, is in the future and dropped.
    const QDateTime now = utc(2024, 6, 10, 12);
    const QList<LocalQSO> list{contact(QStringLiteral("FUT1"), now.addSecs(1)),
                               contact(QStringLiteral("EDGE1"), now.addSecs(-604'800)),
                               contact(QStringLiteral("OLD1"), now.addSecs(-604'801))};
    LogbookSearch::Criteria criteria;
    criteria.dateFilter = LogbookDateFilter::past7Days;
    EXPECT_EQ(calls(LogbookSearch::filter(list, criteria, now)), QStringList{"EDGE1"});
}

TEST(LogbookFilters, CustomDaysAreWholeLocalDays)
{
    const QTimeZone berlin("Europe/Berlin");
    const auto local = [&](int month, int day, int h, int m, int s) {
        return QDateTime(QDate(2024, month, day), QTime(h, m, s), berlin);
    };
    const QList<LocalQSO> list{contact(QStringLiteral("MID1"), local(3, 2, 0, 0, 0)),
                               contact(QStringLiteral("END1"), local(3, 1, 23, 59, 59)),
                               contact(QStringLiteral("BEG1"), local(3, 1, 0, 0, 0)),
                               contact(QStringLiteral("PRE1"), local(2, 29, 23, 59, 59))};
    LogbookSearch::Criteria criteria;
    criteria.dateFilter = LogbookDateFilter::custom;
    // Only the dates count: a start at 15:00 and an end at 09:00 on 1 March still give the whole
    // local day. That keeps END1 and BEG1 and drops MID1 (midnight of 2 March) and PRE1.
    criteria.customStart = local(3, 1, 15, 0, 0);
    criteria.customEnd = local(3, 1, 9, 0, 0);
    EXPECT_EQ(calls(LogbookSearch::filter(list, criteria, utc(2024, 6, 1), berlin)),
              (QStringList{"END1", "BEG1"}));

    // A start on a later day than the end yields nothing, and so does an end with no start.
    criteria.customStart = local(3, 2, 0, 0, 0);
    EXPECT_TRUE(LogbookSearch::filter(list, criteria, utc(2024, 6, 1), berlin).isEmpty());
    criteria.customStart.reset();
    EXPECT_TRUE(LogbookSearch::filter(list, criteria, utc(2024, 6, 1), berlin).isEmpty());

    // Across the change to summer time (31 March) the range still closes at local midnight.
    const QList<LocalQSO> spring{contact(QStringLiteral("APR1"), local(4, 1, 0, 0, 0)),
                                 contact(QStringLiteral("MAR31"), local(3, 31, 23, 59, 59))};
    // In Berlin, 31 March 2024 has 23 hours. A fixed 24-hour span from local midnight would run to
    // 01:00 on 1 April and take in APR1, so the day must end at the next local midnight.
    criteria.customStart = local(3, 31, 12, 0, 0);
    criteria.customEnd = local(3, 31, 12, 0, 0);
    EXPECT_EQ(calls(LogbookSearch::filter(spring, criteria, utc(2024, 6, 1), berlin)), QStringList{"MAR31"});
}

TEST(LogbookFilters, ModeRadioAndFrequency)
{
    LocalQSO lower = contact(QStringLiteral("LOW1"));
    lower.radioModel = QStringLiteral("g90");
    lower.frequencyHz = 14'000'000;
    LocalQSO upper = contact(QStringLiteral("TOP1"));
    upper.frequencyHz = 14'350'000;
    upper.mode = QSOMode::cw;
    LocalQSO above = contact(QStringLiteral("ABV1"));
    above.frequencyHz = 14'350'001;
    const QList<LocalQSO> list{lower, upper, above};

    LogbookSearch::Criteria criteria;
    // The stored g90 does not match the filter G90, so the radio comparison is case-sensitive; the
    // other two contacts keep their default radio and match.
    criteria.radioModel = QStringLiteral("G90");
    EXPECT_EQ(calls(LogbookSearch::filter(list, criteria)), (QStringList{"TOP1", "ABV1"}));
    criteria.radioModel.reset();
    criteria.mode = QSOMode::cw;
    EXPECT_EQ(calls(LogbookSearch::filter(list, criteria)), QStringList{"TOP1"});
    criteria.mode.reset();
    // Bounds are MHz text, trimmed and inclusive: 14 to 14.35 keeps 14,000,000 Hz and 14,350,000
    // Hz and drops 14,350,001 Hz.
    criteria.frequencyFilter = LogbookFrequencyFilter::parse(QStringLiteral(" 14 "), QStringLiteral("14.35"));
    EXPECT_EQ(calls(LogbookSearch::filter(list, criteria)), (QStringList{"LOW1", "TOP1"}));
    // A reversed range empties the result even when a text query is also set.
    criteria.frequencyFilter = LogbookFrequencyFilter::parse(QStringLiteral("14.35"), QStringLiteral("14"));
    criteria.query = QStringLiteral("ignored");
    EXPECT_TRUE(LogbookSearch::filter(list, criteria).isEmpty());
}

TEST(LogbookFrequencyRange, ParsesBoundsAndNamesTheProblem)
{
    const auto parse = LogbookFrequencyFilter::parse;
    // Blank text on both sides means no frequency filter at all.
    EXPECT_EQ(parse(QStringLiteral(" "), QString()).kind, Kind::all);
    // Only an upper bound is set here: 7.2 MHz becomes 7,200,000 Hz, with no lower bound.
    EXPECT_EQ(parse(QString(), QStringLiteral("7.2")),
              (LogbookFrequencyFilter{Kind::range, std::nullopt, 7'200'000}));
    EXPECT_EQ(parse(QStringLiteral("14"), QStringLiteral("14")),
              (LogbookFrequencyFilter{Kind::range, 14'000'000, 14'000'000}));
    const LogbookFrequencyFilter reversed = parse(QStringLiteral("14.35"), QStringLiteral("14"));
    EXPECT_EQ(reversed.kind, Kind::reversedRange);
    EXPECT_EQ(reversed.warning(),
              QStringLiteral("The ending frequency must be at least the starting frequency."));
    const LogbookFrequencyFilter letters = parse(QStringLiteral("abc"), QStringLiteral("1"));
    EXPECT_EQ(letters.kind, Kind::invalidValue);
    EXPECT_EQ(letters.warning(), QStringLiteral("Enter valid MHz values with up to six decimal places."));
    EXPECT_EQ(parse(QStringLiteral("20"), QStringLiteral("x")).kind,
              Kind::invalidValue); // wins over reversed
    EXPECT_FALSE(parse(QString(), QString()).warning().has_value());
}

TEST(LogbookPaging, PagesOfAHundredClampTheRequestedIndex)
{
    struct Case {
        int items;
        qsizetype requested;
        qsizetype index, count, first, last;
    };
    // Each row gives the item count and the requested page, then the expected index, page count
    // and 1-based first and last ordinals. For example, 250 items make three pages; a request for
    // page 7 clamps to index 2 (items 201 to 250), and -3 clamps to 0.
    const Case cases[] = {{0, 3, 0, 0, 0, 0},
                          {100, 0, 0, 1, 1, 100},
                          {101, 1, 1, 2, 101, 101},
                          {250, 7, 2, 3, 201, 250},
                          {250, -3, 0, 3, 1, 100}};
    for (const Case& c : cases) {
        QList<int> items(c.items);
        std::iota(items.begin(), items.end(), 1);
        const LogbookPage<int> page = LogbookPagination::page(items, c.requested);
        EXPECT_EQ(page.index, c.index) << c.items;
        EXPECT_EQ(page.count, c.count) << c.items;
        EXPECT_EQ(page.firstOrdinal, c.first) << c.items;
        EXPECT_EQ(page.lastOrdinal, c.last) << c.items;
        // An empty list has first and last both 0 and no items; any other page holds last - first
        // + 1 items.
        EXPECT_EQ(page.items.size(), c.last - c.first + (c.items ? 1 : 0)) << c.items;
        if (!page.items.isEmpty()) {
            // The items are 1..n, so each item's value equals its ordinal.
            EXPECT_EQ(page.items.first(), c.first);
        }
    }
}

TEST(LogbookPaging, OldestFirstReversesBeforePaging)
{
    const QList<LocalQSO> newestFirst = contacts(150);
    const QList<LocalQSO> oldest =
        LogbookDisplayOrders::ordered(LogbookDisplayOrder::oldestFirst, newestFirst);
    // The list is reversed before paging, so the first page opens with the last contact of the
    // newest-first list.
    EXPECT_EQ(LogbookPagination::page(oldest, 0).items.first(), newestFirst.last());
    EXPECT_EQ(LogbookFilterTitles::displayOrder(u"Oldest first"), LogbookDisplayOrder::oldestFirst);
    EXPECT_EQ(LogbookFilterTitles::dateFilter(u"Past 30 days"), LogbookDateFilter::past30Days);
    // Title lookup is exact in case: the lower-case title matches no filter.
    EXPECT_EQ(LogbookFilterTitles::dateFilter(u"past 30 days"), std::nullopt);
}

} // namespace
} // namespace velmo::logbook_search_test
