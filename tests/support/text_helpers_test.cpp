/*
 * Checks that uuid text is upper-case hex without braces, follows the shape with a version digit
 * of 4, and differs between calls. It also checks that graphemeCount counts characters as a reader
 * sees them, and that graphemePrefix cuts only between whole characters.
 */
#include "support/graphemes.h"
#include "support/uuid.h"

#include "common/qt_printers.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace velmo;

TEST(UUIDTextTest, UpperCaseWithoutBraces)
{
    // The third group must begin with 4 and the fourth with one of 8, 9, A or B.
    const QRegularExpression shape("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
    const QString first = newUUIDText();
    EXPECT_TRUE(shape.match(first).hasMatch()) << first.toStdString();
    // Two fresh values must differ.
    EXPECT_NE(first, newUUIDText());
    EXPECT_EQ(uuidText(QUuid("{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}")),
              "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
}

TEST(GraphemesTest, CountsWhatTheOperatorSees)
{
    struct Case {
        QString text;
        qsizetype count;
    };
    const Case cases[] = {
        {"", 0},
        {"G90", 3},
        {QString::fromUtf8("e\xcc\x81"), 1},                        // e + combining acute
        {QString::fromUtf8("\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa"), 1}, // flag: two regional indicators
        {QString::fromUtf8("\xf0\x9f\x93\xbb x"), 3},               // emoji outside the BMP
        {"\r\n", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(graphemeCount(c.text), c.count) << c.text.toStdString();
}

TEST(GraphemesTest, PrefixNeverSplitsACharacter)
{
    const QString text = QString::fromUtf8("ae\xcc\x81\xf0\x9f\x87\xa9\xf0\x9f\x87\xaaz");
    EXPECT_EQ(graphemePrefix(text, 0), "");
    // The limit of 2 keeps the letter a and the letter e together with its mark.
    EXPECT_EQ(graphemePrefix(text, 2), QString::fromUtf8("ae\xcc\x81"));
    // The third character is a flag made of two code points, and it is taken whole.
    EXPECT_EQ(graphemePrefix(text, 3), QString::fromUtf8("ae\xcc\x81\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa"));
    EXPECT_EQ(graphemePrefix(text, 99), text);
}
