#include "support/ui/nearest_survivor.h"

#include <QString>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

// Items as a string: 'x' the one leaving, '+' one that stays, '-' one that goes too.
TEST(NearestSurvivor, BelowFirstThenAboveFurtherOutStepByStep)
{
    struct Case {
        const char* items;
        qsizetype expected;
    };
    const Case cases[] = {
        {"+x+", 2},     // below first
        {"+x-", 0},     // then above
        {"--x-+", 4},   // further out below
        {"+--x--", 0},  // further out above
        {"-+-x--+", 1}, // the nearer one above beats a farther one below
        {"x", -1},      // alone
        {"-x--", -1},   // none stays
    };
    for (const Case& c : cases) {
        const QString items = QString::fromLatin1(c.items);
        EXPECT_EQ(nearestSurvivor(items.indexOf('x'), items.size(),
                                  [&](qsizetype i) { return items[i] == QLatin1Char('+'); }),
                  c.expected)
            << c.items;
    }
}

TEST(NearestSurvivor, TheRowNowInThePlaceOfTheLeavingOne)
{
    EXPECT_EQ(rowInPlaceOf(2, 5), 2);
    EXPECT_EQ(rowInPlaceOf(7, 5), 4); // it was further down: the last
    EXPECT_EQ(rowInPlaceOf(0, 0), -1);
}

} // namespace
