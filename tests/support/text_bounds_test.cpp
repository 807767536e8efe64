/*
 * Checks TextBounds against a limit of 40 characters. The checks cover which fault the tests
 * expect for each shape of text (runs of combining marks, scripts whose characters span several
 * code units, joined emoji), how long the longest run of marks is, and where streamSafeLength cuts
 * so that no run exceeds 30 marks.
 */
#include "support/text_bounds.h"

#include <gtest/gtest.h>

using namespace velmo;
using velmo::TextBounds::Fault;

namespace
{

// Appends the given number of copies of one combining mark to the base text.
QString withMarks(const QString& base, int marks)
{
    return base + QString(marks, QChar(0x0301));
}

QString repeated(const QString& unit, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += unit;
    return text;
}

} // namespace

TEST(TextBoundsTest, JudgesEveryShapeAgainstALimit)
{
    const qsizetype limit = 40;
    struct Case {
        const char* name;
        QString text;
        Fault fault;
    };
    const QString family =
        QString::fromUtf8("\xf0\x9f\x91\xa9\xf0\x9f\x8f\xbd\xe2\x80\x8d\xe2\x9d\xa4\xef\xb8\x8f"
                          "\xe2\x80\x8d\xf0\x9f\x92\x8b\xe2\x80\x8d\xf0\x9f\x91\xa8\xf0\x9f\x8f\xbf");
    const QString englandFlag =
        QString::fromUtf8("\xf0\x9f\x8f\xb4\xf3\xa0\x81\xa7\xf3\xa0\x81\xa2\xf3\xa0\x81\xa5"
                          "\xf3\xa0\x81\xae\xf3\xa0\x81\xa7\xf3\xa0\x81\xbf");
    // The rows at the limit use 40 characters of several code units each, and each gives
    // Fault::none. This shows the limit counts characters rather than code units, while 41
    // single-unit letters already exceed it.
    const Case cases[] = {
        {"30 marks on a letter", withMarks("a", 30), Fault::none},
        {"31 marks on a letter", withMarks("a", 31), Fault::combiningRun},
        {"1,000 marks", withMarks("a", 1000), Fault::codeUnits},
        {"marks in runs of 30, each on its letter", repeated(withMarks("a", 30), 10), Fault::none},
        {"accented Latin at the limit", repeated(QString::fromUtf8("e\xcc\x81"), 40), Fault::none},
        {"Cyrillic at the limit", repeated(QString::fromUtf8("\xd0\x96"), 40), Fault::none},
        {"CJK at the limit", repeated(QString::fromUtf8("\xe6\xbc\xa2"), 40), Fault::none},
        {"Hangul jamo at the limit", repeated(QString::fromUtf8("\xe1\x84\x80\xe1\x85\xa1\xe1\x86\xa8"), 40),
         Fault::none},
        {"Devanagari conjuncts at the limit",
         repeated(QString::fromUtf8("\xe0\xa4\x95\xe0\xa5\x8d\xe0\xa4\xb7\xe0\xa4\xbf"), 40), Fault::none},
        {"emoji families at the limit", repeated(family, 40), Fault::none},
        {"subdivision flags at the limit", repeated(englandFlag, 40), Fault::none},
        {"one character past the limit", repeated("a", 41), Fault::characters},
        {"a joined chain of emoji as one character", repeated(family + QChar(0x200D), 50), Fault::codeUnits},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextBounds::fault(c.text, limit), c.fault) << c.name;
}

TEST(TextBoundsTest, CountsTheLongestRunOfMarks)
{
    EXPECT_EQ(TextBounds::longestCombiningRun(u""), 0);
    // The runs are 3 and 7 marks; the letters b and c each end a run.
    EXPECT_EQ(TextBounds::longestCombiningRun(withMarks("a", 3) + withMarks("b", 7) + "c"), 7);
    // A mark outside the basic plane (musical symbols' combining stem) counts once, not per code unit.
    EXPECT_EQ(TextBounds::longestCombiningRun(QString::fromUtf8("a\xf0\x9d\x85\xa5\xf0\x9d\x85\xa5")), 2);
}

TEST(TextBoundsTest, CutsBeforeTheFirstMarkPastAFullRunAndCountsEveryMark)
{
    const QString text = withMarks("a", 40) + withMarks("b", 3);
    // The text is one letter with 40 marks. The cut keeps the letter and 30 marks (1 + 30 = 31)
    // and drops everything after.
    EXPECT_EQ(TextBounds::streamSafeLength(text), 31);
    EXPECT_TRUE(TextBounds::isStreamSafe(QStringView(text).first(TextBounds::streamSafeLength(text))));
    // A run of exactly 30 marks is already within bounds, so nothing is cut.
    EXPECT_EQ(TextBounds::streamSafeLength(withMarks("a", 30)), 31);
    // Counts all marks, cut or not: 40 + 3 = 43.
    EXPECT_EQ(TextBounds::combiningMarks(text), 43);
    // A mark outside the basic plane is cut whole, never between its two code units.
    const QString astral = QString::fromUtf8("a") + QString::fromUtf8("\xf0\x9d\x85\xa5").repeated(31);
    // Each mark here takes two code units, so 30 kept marks take 60 units after the letter.
    EXPECT_EQ(TextBounds::streamSafeLength(astral), 1 + 2 * 30);
    EXPECT_EQ(TextBounds::combiningMarks(astral), 31);
}
