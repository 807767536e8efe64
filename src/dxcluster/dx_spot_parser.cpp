#include "dxcluster/dx_spot_parser.h"

#include "support/text_bounds.h"
#include "support/text_characters.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace velmo
{

namespace
{

constexpr qint64 minimumWholeKilohertz = 100;
constexpr qint64 maximumWholeKilohertz = 1'300'000;

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

std::optional<QString> readCall(const QString& field)
{
    static const QRegularExpression slashes(QRegularExpression::anchoredPattern(DXSpotParser::callPattern));
    const QString call = field.toUpper();
    if (call.size() < 3 || call.size() > 32 || !slashes.match(call).hasMatch())
        return std::nullopt;
    const bool letter = std::any_of(call.begin(), call.end(), [](QChar c) { return c.isLetter(); });
    const bool digit = std::any_of(call.begin(), call.end(), [](QChar c) { return c.isDigit(); });
    if (!letter || !digit)
        return std::nullopt;
    return call;
}

// Whole kilohertz bounded, up to three decimals as hertz.
std::optional<qint64> readHertz(const QString& field)
{
    const QStringList pieces = field.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (pieces.first().isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 whole = pieces.first().toLongLong(&ok);
    if (!ok || whole < minimumWholeKilohertz || whole > maximumWholeKilohertz)
        return std::nullopt;
    const QString fraction = pieces.size() == 2 ? pieces.at(1).leftJustified(3, QLatin1Char('0')) : "000";
    return whole * 1000 + fraction.toLongLong();
}

std::optional<QDateTime> readTime(const QString& hhmm, const QDateTime& receivedAt)
{
    const int hour = hhmm.left(2).toInt();
    const int minute = hhmm.right(2).toInt();
    if (hour > 23 || minute > 59)
        return std::nullopt;
    const QDateTime received = receivedAt.toUTC();
    QDateTime reported = QDateTime(received.date(), QTime(0, 0), Qt::UTC).addSecs(hour * 3600 + minute * 60);
    // Later than a few minutes ahead of our clock can only be yesterday's report.
    if (reported.toMSecsSinceEpoch() >
        received.toMSecsSinceEpoch() + DXSpotParser::toleratedAheadSeconds * 1000)
        reported = reported.addSecs(-86'400);
    return reported;
}

QString modeHint(const QString& comment)
{
    const QString upper = comment.toUpper();
    for (const QString& mode : DXSpotParser::modes) {
        for (qsizetype at = upper.indexOf(mode); at >= 0; at = upper.indexOf(mode, at + 1)) {
            const qsizetype after = at + mode.size();
            const bool freeBefore = at == 0 || !isAsciiLetterOrDigit(upper.at(at - 1));
            const bool freeAfter = after == upper.size() || !isAsciiLetterOrDigit(upper.at(after));
            if (freeBefore && freeAfter)
                return mode;
        }
    }
    return QStringLiteral("Unknown");
}

// Every text field within what a text may cost. Only the comment can hold more than ASCII, yet all are
// judged alike, so a looser pattern cannot let a field through unbounded.
bool withinTextBounds(const QString& spotter, const QString& call, const QString& comment)
{
    return TextBounds::fault(spotter, DXSpotParser::maximumSpotterCharacters) == TextBounds::Fault::none &&
           TextBounds::fault(call, DXSpotParser::maximumCallCharacters) == TextBounds::Fault::none &&
           TextBounds::fault(comment, DXSpotParser::maximumCommentCharacters) == TextBounds::Fault::none;
}

// The comment is the one field the pattern leaves free: a control character or one no file can carry is
// refused there as in a contact. A tab is the pattern's own white space, which a pasted transcript may hold
// inside a comment too: the spot is kept.
bool plainComment(QStringView comment)
{
    // Judged where it stands, without a copy: every line of a flood passes here.
    for (const QChar c : comment) {
        const char16_t u = c.unicode();
        if (u != u'\t' && (u == u'\n' || u == u'\r' || TextCharacters::isControlCharacter(u)))
            return false;
    }
    return !TextCharacters::hasUnwritableCharacter(comment);
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// Non-empty lines in order; stops once `limit` lines are found, so the rest of the text is never split.
QList<QStringView> firstLines(const QString& text, qsizetype limit)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size() && lines.size() < limit; ++i) {
        if (i < text.size() && !isLineBreak(text.at(i)))
            continue;
        if (i > start)
            lines.append(QStringView(text).mid(start, i - start));
        start = i + 1;
    }
    return lines;
}

} // namespace

std::optional<DXSpot> DXSpotParser::parse(const QString& line, const QDateTime& receivedAt)
{
    static const QRegularExpression spotLine(QRegularExpression::anchoredPattern(pattern));
    // The pattern's "." stops at every line break, which Qt's lets through (U+0085, U+2028, U+2029):
    // no match can hold one, so such a line is refused before matching.
    if (line.toUtf8().size() > maximumLineBytes || std::any_of(line.begin(), line.end(), isLineBreak))
        return std::nullopt;
    const QRegularExpressionMatch match = spotLine.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const auto call = readCall(match.captured(3));
    const auto hertz = readHertz(match.captured(2));
    const auto reportedAt = readTime(match.captured(5), receivedAt);
    if (!call || !hertz || !reportedAt)
        return std::nullopt;
    const QString spotter = match.captured(1).toUpper();
    const QString comment = match.captured(4).trimmed();
    if (!withinTextBounds(spotter, *call, comment) || !plainComment(comment))
        return std::nullopt;
    return DXSpot{*call, spotter, *hertz, comment, *reportedAt, modeHint(comment)};
}

QList<DXSpot> DXSpotParser::parseTranscript(const QString& text, const QDateTime& receivedAt)
{
    if (text.toUtf8().size() > maximumTranscriptBytes)
        return {};
    QList<DXSpot> spots;
    QSet<QString> ids;
    for (QStringView line : firstLines(text, maximumLines)) {
        const auto spot = parse(line.toString(), receivedAt);
        if (!spot || ids.contains(spot->id()))
            continue;
        ids.insert(spot->id());
        spots.append(*spot);
        if (spots.size() == maximumSpots)
            break;
    }
    std::stable_sort(spots.begin(), spots.end(),
                     [](const DXSpot& a, const DXSpot& b) { return a.reportedAt > b.reportedAt; });
    return spots;
}

} // namespace velmo
