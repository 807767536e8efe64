/*
 * Checks how DXSpotParser reads cluster "DX de" lines into spots. It covers field shapes and
 * upper-casing, frequency bounds in kilohertz, and refusal of malformed lines, embedded line
 * breaks, long combining-mark runs and unwritable characters. It also covers placing the bare
 * four-digit UTC time on the right day and the mode hint. For transcripts, it covers the byte,
 * line and spot limits, newest-first order and duplicate removal. Helpers build lines in the
 * node's spacing around a fixed reception time, so each test varies only the field it probes.
 */
#include "dxcluster/dx_spot_parser.h"

#include "common/qt_printers.h"

#include <QRandomGenerator>
#include <QSet>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

// The day defaults to the reception day, so tests pass it only to name the day before.
QDateTime utc(int hour, int minute, int second = 0, int day = 14)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second), Qt::UTC);
}

// Fields are joined with two spaces, and the spotter is followed by a colon, matching the node's
// layout.
QString line(const QString& frequency, const QString& call, const QString& comment, const QString& time,
             const QString& spotter = "Q2XYZ")
{
    return "DX de " + spotter + ":  " + frequency + "  " + call + "  " + comment + "  " + time;
}

TEST(DXSpotParser, ReadsASpotLine)
{
    const auto spot = DXSpotParser::parse("DX de Q2XYZ:  7074.0  Q1ABC  FT8 -12 dB  1234Z", utc(13, 0));
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->spotter, "Q2XYZ");
    EXPECT_EQ(spot->call, "Q1ABC");
    EXPECT_EQ(spot->frequencyHz, 7'074'000);
    EXPECT_EQ(spot->comment, "FT8 -12 dB");
    EXPECT_EQ(spot->modeHint, "FT8");
    EXPECT_EQ(spot->reportedAt, utc(12, 34));
    EXPECT_EQ(spot->id(), "Q1ABC/7074000/" + QString::number(utc(12, 34).toSecsSinceEpoch()));

    // Lower case is folded to upper in the calls, single spaces are enough between fields, the
    // comment keeps its own case, and text after the time is ignored.
    const auto lower = DXSpotParser::parse("DX de q2xyz-#: 14074 q1abc/p Loud Signal 0915Z JO21", utc(13, 0));
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->spotter, "Q2XYZ-#");
    EXPECT_EQ(lower->call, "Q1ABC/P");
    EXPECT_EQ(lower->comment, "Loud Signal");
}

// The field is read in kilohertz with up to three decimals, so "14074.05" gives 14,074,050 Hz. The
// accepted range runs from 100 to 1,300,000.999 kHz inclusive. Values outside it, including a
// twenty-digit one, refuse the whole line rather than being clamped.
TEST(DXSpotParser, ReadsFrequenciesWithinTheirBounds)
{
    const struct {
        const char* field;
        std::optional<qint64> hertz;
    } cases[] = {
        {"7074.0", 7'074'000},
        {"14074.5", 14'074'500},
        {"14074.05", 14'074'050},
        {"14074.123", 14'074'123},
        {"100", 100'000},
        {"1300000.999", 1'300'000'999},
        {"99", {}},
        {"99.9", {}},
        {"1300001", {}},
        {"99999999999999999999", {}},
    };
    // A refused line gives no spot, so it is compared as an empty optional.
    for (const auto& c : cases) {
        const auto spot = DXSpotParser::parse(line(c.field, "Q1ABC", "CW", "1200Z"), utc(13, 0));
        EXPECT_EQ(spot ? std::optional<qint64>(spot->frequencyHz) : std::nullopt, c.hertz) << c.field;
    }
}

// These lines are refused for a lower-case prefix, a leading space, a lower-case time suffix, or a
// call with no digit or no letter. A slash at either end of the call, or a doubled slash, also
// refuses the line. So do hour 24, minute 60, a frequency ending in a dot, and text that is no
// spot at all.
TEST(DXSpotParser, RefusesMalformedLines)
{
    const char* lines[] = {
        "dx de Q2XYZ:  7074.0  Q1ABC  FT8  1234Z",
        " DX de Q2XYZ:  7074.0  Q1ABC  FT8  1234Z",
        "DX de Q2XYZ:  7074.0  Q1ABC  FT8  1234z",
        "DX de Q2XYZ:  7074.0  QABCD  FT8  1234Z",
        "DX de Q2XYZ:  7074.0  12345  FT8  1234Z",
        "DX de Q2XYZ:  7074.0  /Q1ABC  FT8  1234Z",
        "DX de Q2XYZ:  7074.0  Q1ABC/  FT8  1234Z",
        "DX de Q2XYZ:  7074.0  Q1//ABC  FT8  1234Z",
        "DX de Q2XYZ:  7074.0  Q1ABC  FT8  2400Z",
        "DX de Q2XYZ:  7074.0  Q1ABC  FT8  1260Z",
        "DX de Q2XYZ:  7074.  Q1ABC  FT8  1234Z",
        "Welcome to the node",
        "",
        // A line break inside the comment or after the time: the line is two lines, neither a spot.
        "DX de Q2XYZ:  7074.0  Q1ABC  FT8\u0085-12 dB  1234Z",
        "DX de Q2XYZ:  7074.0  Q1ABC  FT8\u2028-12 dB  1234Z",
        "DX de Q2XYZ:  7074.0  Q1ABC  FT8\u2029-12 dB  1234Z",
        "DX de Q2XYZ:  7074.0  Q1ABC  FT8\r-12 dB  1234Z",
        "DX de Q2XYZ:  7074.0  Q1ABC  FT8\v-12 dB  1234Z",
        "DX de Q2XYZ:  7074.0  Q1ABC  FT8\f-12 dB  1234Z",
        "DX de Q2XYZ:  7074.0  Q1ABC  FT8\n-12 dB  1234Z",
        "DX de Q2XYZ:  7074.0  Q1ABC  FT8  1234Z \u2028 JO21",
        "DX de Q2XYZ:  7074.0  Q1ABC  FT8  1234Z\u2029",
    };
    for (const char* text : lines)
        EXPECT_FALSE(DXSpotParser::parse(QString::fromUtf8(text), utc(13, 0))) << text;
}

// A letter and `marks` combining accents after it.
QString marked(QChar letter, int marks, QChar mark = QChar(0x0301))
{
    return letter + QString(marks, mark);
}

// A field holding more than 30 combining marks in a row is refused like any bad line; the part after the
// time is no field and is not judged.
TEST(DXSpotParser, RefusesFieldsBeyondTheCombiningMarkBound)
{
    // There are fifteen letters, each with exactly 30 marks, separated by spaces, so every run
    // sits at the bound within one line that must be taken.
    const QString thirtyEach = (marked('a', 30) + " ").repeated(14) + marked('b', 30);
    // The line must fit maximumLineBytes, otherwise it would be refused for length and the case
    // would no longer test the mark rule.
    ASSERT_LE(line("14074", "Q1ABC", thirtyEach, "1200Z").toUtf8().size(), DXSpotParser::maximumLineBytes);
    // Consecutive combining marks are counted whatever their class: 16 below marks plus 15 overlay
    // marks make 31 and are refused, while 15 plus 15 make 30 and are taken. A space resets the
    // count. The tail after the time holds 200 marks and does not matter.
    const struct {
        QString comment;
        QString tail;
        bool taken;
    } cases[] = {
        {"FT8 " + marked('a', 30), "", true},
        {"FT8 " + marked('a', 31), "", false},
        // The hostile node's shape: 440 accents on one letter, a line still under the byte limit.
        {"FT8 " + marked('a', 440), "", false},
        {thirtyEach, "", true},
        // Marks of other classes count alike (below, then overlay).
        {marked('a', 16, QChar(0x0316)) + QString(15, QChar(0x0334)), "", false},
        {marked('a', 15, QChar(0x0316)) + QString(15, QChar(0x0334)), "", true},
        // A space between the runs starts a new one.
        {marked('a', 30) + " " + QString(30, QChar(0x0301)), "", true},
        {"CW", " " + marked('x', 200), true},
    };
    // A taken comment must come back exactly as written, marks included.
    for (const auto& c : cases) {
        const QString text = line("14074", "Q1ABC", c.comment, "1200Z") + c.tail;
        const auto spot = DXSpotParser::parse(text, utc(13, 0));
        EXPECT_EQ(spot.has_value(), c.taken) << text.toStdString();
        if (spot) {
            EXPECT_EQ(spot->comment, c.comment);
        }
    }
    // A transcript skips such lines as any other bad line and reads the rest.
    const QString transcript = line("7074", "Q1ABC", "FT8 " + marked('a', 440), "1200Z") + "\n" +
                               line("7074", "Q2ABC", "FT8 " + marked('a', 30), "1201Z") + "\n" +
                               line("7074", "Q3ABC", "FT8 -12 dB", "1202Z");
    // The 440-mark line is skipped and the others are kept newest first, so Q3ABC at 12:02
    // precedes Q2ABC at 12:01.
    QStringList calls;
    for (const DXSpot& spot : DXSpotParser::parseTranscript(transcript, utc(13, 0)))
        calls.append(spot.call);
    EXPECT_EQ(calls, (QStringList{"Q3ABC", "Q2ABC"}));
}

// A comment holding a control character or a character no file can carry is refused like any bad line, as
// such a character is in a contact; text of any script is taken whole. After the time nothing is judged.
TEST(DXSpotParser, RefusesCommentsWithControlOrUnwritableCharacters)
{
    // Builds a one-code-unit string from a raw value, so lone surrogates and noncharacters can be
    // placed directly.
    const auto one = [](char16_t c) { return QString(1, QChar(c)); };
    // C0 controls other than tab, DEL, C1 controls, U+FFFE, U+FFFF and unpaired surrogates are
    // refused. Other scripts, a full surrogate pair, the no-break space and tab are kept.
    const struct {
        const char* name;
        QString inner;
        bool taken;
    } cases[] = {
        {"letters", "loud", true},
        {"Hindi", QString::fromUtf8("क्षेत्र से सिग्नल"), true},
        {"a whole pair (thumbs up)", QString::fromUtf8("👍"), true},
        {"no-break space", one(0xa0), true},
        {"NUL", one(0x00), false},
        {"TAB, white space as between the fields", "\t", true},
        {"ESC", "\x1b[31m", false},
        {"BEL", "\a", false},
        {"DEL", "\x7f", false},
        {"C1 control sequence introducer", one(0x9b), false},
        {"last C1", one(0x9f), false},
        {"U+FFFE", one(0xfffe), false},
        {"U+FFFF", one(0xffff), false},
        {"a lone high surrogate", one(0xd83d), false},
        {"a lone low surrogate", one(0xdc4d), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The character sits between words inside the comment, so a refusal cannot come from a
        // field edge.
        const QString comment = "FT8 " + c.inner + " -12 dB";
        const auto spot = DXSpotParser::parse(line("14074", "Q1ABC", comment, "1200Z"), utc(13, 0));
        ASSERT_EQ(spot.has_value(), c.taken);
        if (spot) {
            EXPECT_EQ(spot->comment, comment);
        }
        // Half a pair anywhere in a line is no text the pattern reads.
        const bool halfPair = c.inner.size() == 1 && QChar::isSurrogate(c.inner.front().unicode());
        // After the time, only a half surrogate pair refuses the line; every other character
        // there, controls included, is ignored.
        EXPECT_EQ(DXSpotParser::parse(line("14074", "Q1ABC", "FT8", "1200Z") + " " + c.inner, utc(13, 0))
                      .has_value(),
                  !halfPair);
        // A transcript skips the line and reads the rest.
        const QString transcript =
            line("7074", "Q1ABC", comment, "1200Z") + "\n" + line("7074", "Q2ABC", "FT8 -12 dB", "1201Z");
        // Two spots when taken and one when refused show that a bad line is skipped without ending
        // the read.
        EXPECT_EQ(DXSpotParser::parseTranscript(transcript, utc(13, 0)).size(), c.taken ? 2 : 1);
    }
}

// The time carries no date. It is placed on the reception day unless that lands more than five
// minutes after reception, in which case it goes on the day before. At 12:00, "1205Z" stays on the
// same day, while "1206Z" moves to the previous day.
TEST(DXSpotParser, PlacesTheTimeOnTheRightDay)
{
    const struct {
        QDateTime received;
        const char* time;
        QDateTime reported;
    } cases[] = {
        {utc(0, 2), "2359Z", utc(23, 59, 0, 13)}, {utc(12, 0), "1205Z", utc(12, 5)},
        {utc(12, 0), "1206Z", utc(12, 6, 0, 13)}, {utc(23, 59, 59), "0000Z", utc(0, 0)},
        {utc(23, 59, 59), "2359Z", utc(23, 59)},
    };
    for (const auto& c : cases) {
        const auto spot = DXSpotParser::parse(line("7074", "Q1ABC", "", c.time), c.received);
        ASSERT_TRUE(spot) << c.time;
        EXPECT_EQ(spot->reportedAt, c.reported)
            << c.time << " received " << c.received.toString().toStdString();
    }
}

// The hint is the first mode of the parser's list found as a whole word in the comment,
// upper-cased. "CW then FT8" gives FT8, so list order wins over position in the comment. "FT80"
// and "FM18" are no whole words, parentheses and slashes count as word edges, and no match gives
// "Unknown".
TEST(DXSpotParser, TakesTheFirstModeOfItsListAsAWord)
{
    const struct {
        const char* comment;
        const char* hint;
    } cases[] = {
        {"CW then FT8", "FT8"},   {"FT80 AMSAT", "Unknown"},
        {"FM18 loud", "Unknown"}, {"usb 59", "USB"},
        {"", "Unknown"},          {"(psk31)", "PSK31"},
        {"SSB/CW", "SSB"},        {"tnx 1234Z ok", "Unknown"},
    };
    for (const auto& c : cases) {
        const auto spot = DXSpotParser::parse(line("14074", "Q1ABC", c.comment, "1200Z"), utc(13, 0));
        ASSERT_TRUE(spot) << c.comment;
        EXPECT_EQ(spot->modeHint, c.hint) << c.comment;
    }
    // The earliest four digits and Z end the comment; the rest of the line is ignored.
    const auto early = DXSpotParser::parse("DX de Q2XYZ: 14074 Q1ABC tnx 1111Z 1200Z", utc(13, 0));
    ASSERT_TRUE(early);
    // The comment stops before the first time-shaped token, and that token, not the later 1200Z,
    // sets the report time to 11:11.
    EXPECT_EQ(early->comment, "tnx");
    EXPECT_EQ(early->reportedAt, utc(11, 11));
}

// The transcript is split at LF, CRLF, lone CR, U+2028 and form feed, and blank and non-spot lines
// are skipped. The second 12:00 Q1ABC spot on 7074 shares its id with the first, so only the
// first, from Q2XYZ, is kept. The two 12:30 spots come out in their input order.
TEST(DXSpotParser, ReadsTranscriptsNewestFirstAndUnique)
{
    const QString transcript =
        "Welcome\r\n\r\n" + line("7074", "Q1ABC", "FT8", "1200Z") + "\n" +
        line("7074", "Q1ABC", "other comment", "1200Z", "Q3DEF") + "\u2028" +
        line("14074", "Q2DEF", "FT8", "1230Z") + "\r" + line("7074", "Q1ABC", "FT8", "1201Z") + "\n" +
        line("7074", "Q1ABC", "FT8", "1200Z") + "\f" + line("7074", "Q4ABC", "", "1230Z");
    const QList<DXSpot> spots = DXSpotParser::parseTranscript(transcript, utc(13, 0));
    QStringList calls;
    for (const DXSpot& spot : spots)
        calls.append(spot.call + "@" + spot.reportedAt.toString("HHmm") + "@" + spot.spotter);
    EXPECT_EQ(calls,
              (QStringList{"Q2DEF@1230@Q2XYZ", "Q4ABC@1230@Q2XYZ", "Q1ABC@1201@Q2XYZ", "Q1ABC@1200@Q2XYZ"}));
}

TEST(DXSpotParser, TranscriptLimits)
{
    const QString spotLine = line("7074", "Q1ABC", "FT8", "1200Z");
    QString exact = spotLine + "\n";
    // The minus 2 leaves room for the two-byte "é", so the text is exactly maximumTranscriptBytes
    // in UTF-8. One byte more and nothing is read at all.
    exact += QString(DXSpotParser::maximumTranscriptBytes - exact.toUtf8().size() - 2, 'x') + "\u00e9";
    ASSERT_EQ(exact.toUtf8().size(), DXSpotParser::maximumTranscriptBytes);
    EXPECT_EQ(DXSpotParser::parseTranscript(exact, utc(13, 0)).size(), 1);
    EXPECT_TRUE(DXSpotParser::parseTranscript(exact + "x", utc(13, 0)).isEmpty());

    // 1,001 distinct spot lines: only the first 1,000 lines are read, and at most 200 spots kept.
    QString many;
    for (int i = 0; i < 1001; ++i)
        many += line(QString::number(14000 + i), "Q1ABC", "FT8", "1200Z") + "\n";
    const auto capped = DXSpotParser::parseTranscript(many, utc(13, 0));
    ASSERT_EQ(capped.size(), DXSpotParser::maximumSpots);
    // All lines are at 12:00 with frequencies rising by 1 kHz, so the 200 kept are the first 200
    // read, and the last of them is at 14,199 kHz.
    EXPECT_EQ(capped.last().frequencyHz, 14'199'000);

    QString pastLines = QString("noise\n").repeated(1000) + spotLine;
    EXPECT_TRUE(DXSpotParser::parseTranscript(pastLines, utc(13, 0)).isEmpty());
    // The line is all ASCII, so a 1,025-character line is refused and a 1,024-character one is
    // taken.
    EXPECT_FALSE(DXSpotParser::parse(spotLine + " " + QString(1024 - spotLine.size(), 'x'), utc(13, 0)));
    EXPECT_TRUE(DXSpotParser::parse(spotLine + " " + QString(1023 - spotLine.size(), 'x'), utc(13, 0)));
}

// Random transcripts: whatever follows the 1,000th non-empty line, or the 200th unique spot, never
// changes the result, and the result holds each identity once, newest first.
TEST(DXSpotParser, NeverReadsPastItsLimits)
{
    // The fixed seed draws the same transcripts on every run.
    QRandomGenerator random(20'260'314);
    const QDateTime received = utc(13, 0);
    // Half of the lines are spots over ten calls, 400 frequencies and random times, so duplicate
    // ids are likely. The rest are noise or empty lines.
    const auto randomLine = [&random]() -> QString {
        switch (random.bounded(4)) {
        case 0:
            return "noise " + QString::number(random.bounded(100));
        case 1:
            return "";
        default:
            return line(QString::number(7000 + random.bounded(400)),
                        "Q" + QString::number(random.bounded(10)) + "ABC", random.bounded(2) ? "FT8" : "CW",
                        QString("%1%2Z")
                            .arg(random.bounded(24), 2, 10, QChar('0'))
                            .arg(random.bounded(60), 2, 10, QChar('0')));
        }
    };
    // Each round has 600 to 1,499 lines, so some rounds pass the 1,000-line limit and some do not.
    for (int round = 0; round < 40; ++round) {
        QStringList lines;
        const int count = 600 + random.bounded(900);
        for (int i = 0; i < count; ++i)
            lines.append(randomLine());
        const QString text = lines.join('\n');
        const QList<DXSpot> spots = DXSpotParser::parseTranscript(text, received);

        // The result must be within maximumSpots, ordered by non-increasing report time, and must
        // hold each id once.
        ASSERT_LE(spots.size(), DXSpotParser::maximumSpots);
        QSet<QString> ids;
        for (qsizetype i = 0; i < spots.size(); ++i) {
            ids.insert(spots[i].id());
            if (i > 0) {
                ASSERT_GE(spots[i - 1].reportedAt, spots[i].reportedAt);
            }
        }
        ASSERT_EQ(ids.size(), spots.size());

        // Where reading must stop: after 1,000 non-empty lines, or at the 200th new spot.
        qsizetype seen = 0;
        // This stays at the full length when neither limit is reached.
        qsizetype stop = lines.size();
        QSet<QString> collected;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].isEmpty())
                continue;
            if (const auto spot = DXSpotParser::parse(lines[i], received))
                collected.insert(spot->id());
            // Empty lines are skipped before seen grows, so they never count toward the line
            // limit.
            if (++seen == DXSpotParser::maximumLines || collected.size() == DXSpotParser::maximumSpots) {
                stop = i + 1;
                break;
            }
        }
        // Replacing every line after the stop with a fresh spot must leave the result unchanged,
        // which shows nothing past the stop was read.
        QStringList changedTail = lines.mid(0, stop);
        for (qsizetype i = stop; i < lines.size(); ++i)
            changedTail.append(line("21074", "Q7TAIL", "FT8", "1259Z"));
        ASSERT_EQ(DXSpotParser::parseTranscript(changedTail.join('\n'), received), spots)
            << "round " << round;
    }
}

} // namespace
} // namespace velmo
