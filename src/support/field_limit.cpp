#include "support/field_limit.h"

#include "support/graphemes.h"
#include "support/text_bounds.h"
#include "support/text_characters.h"

#include <QChar>
#include <QLocale>
#include <algorithm>
#include <utility>

namespace velmo
{

namespace
{

qsizetype utf8Bytes(QChar c)
{
    // 1 to 3 a code unit, a surrogate pair 4 in all.
    const char16_t u = c.unicode();
    return u < 0x80 ? 1 : u < 0x800 || QChar::isSurrogate(u) ? 2 : 3;
}

// The code point at `at`, and how many code units it takes.
std::pair<char32_t, qsizetype> codePointAt(QStringView text, qsizetype at)
{
    if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(text[at], text[at + 1]), 2};
    return {text[at].unicode(), 1};
}

bool isMark(char32_t codePoint)
{
    return QChar::combiningClass(codePoint) != 0;
}

// How many marks `text` ends with, and the code units they take.
std::pair<qsizetype, qsizetype> trailingMarks(QStringView text)
{
    qsizetype marks = 0;
    qsizetype at = text.size();
    while (at > 0) {
        const qsizetype start =
            at > 1 && text[at - 1].isLowSurrogate() && text[at - 2].isHighSurrogate() ? at - 2 : at - 1;
        if (!isMark(codePointAt(text, start).first))
            break;
        ++marks;
        at = start;
    }
    return {marks, text.size() - at};
}

qsizetype leadingMarks(QStringView text)
{
    qsizetype marks = 0;
    for (qsizetype at = 0; at < text.size(); ++marks) {
        const auto [codePoint, units] = codePointAt(text, at);
        if (!isMark(codePoint))
            break;
        at += units;
    }
    return marks;
}

// `kept` without the marks at its end that would join those `after` begins with past a full run.
bool cutMarksAtTheSeam(QStringView before, QString& kept, QStringView after)
{
    const qsizetype following = leadingMarks(after);
    if (following == 0)
        return false;
    const auto [ending, units] = trailingMarks(kept);
    const qsizetype run = ending + (units == kept.size() ? trailingMarks(before).first : 0) + following;
    if (run <= TextBounds::maximumCombiningRun || ending == 0)
        return false;
    for (qsizetype drop = std::min(ending, run - TextBounds::maximumCombiningRun); drop > 0; --drop)
        kept.chop(kept.size() > 1 && kept.back().isLowSurrogate() && kept[kept.size() - 2].isHighSurrogate()
                      ? 2
                      : 1);
    return true;
}

QString joined(QStringView a, QStringView b, QStringView c)
{
    QString text;
    text.reserve(a.size() + b.size() + c.size());
    text.append(a).append(b).append(c);
    return text;
}

} // namespace

qsizetype FieldLimit::sizeOf(QStringView text) const
{
    if (unit == Unit::characters)
        return text.size();
    qsizetype bytes = 0;
    for (const QChar c : text)
        bytes += utf8Bytes(c);
    return bytes;
}

qsizetype FieldLimit::room() const
{
    return unit == Unit::characters ? TextBounds::codeUnitBound(amount) : amount;
}

QString FieldLimit::said() const
{
    const QLocale english(QLocale::English);
    if (unit == Unit::characters)
        return QStringLiteral("%1 characters").arg(english.toString(amount));
    if (amount % 1000 != 0)
        return QStringLiteral("%1 bytes").arg(english.toString(amount));
    return QStringLiteral("%1 KB").arg(english.toString(amount / 1000));
}

bool FieldLimit::exceeds(const QString& text) const
{
    if (unit == Unit::bytes)
        return text.size() > amount || sizeOf(text) > amount;
    // Within the limit in code units, a text is within it in characters too: counted only past it.
    return text.size() > room() || (text.size() > amount && graphemeCount(text) > amount);
}

FieldLimit::Fit FieldLimit::fitInsert(QStringView before, QStringView inserted, QStringView after) const
{
    Fit fit;
    QString& kept = fit.text;
    // The cheap door, in code units (or bytes): once the kept text fills it, nothing further is looked at.
    const qsizetype left = std::max<qsizetype>(room() - sizeOf(before) - sizeOf(after), 0);
    kept.reserve(std::min(left, inserted.size()));
    qsizetype size = 0;
    // No mark past a full run, the marks the text before ends with counted in it; what follows the run kept.
    qsizetype run = trailingMarks(before).first;
    for (qsizetype at = 0; at < inserted.size();) {
        const auto [codePoint, units] = codePointAt(inserted, at);
        run = isMark(codePoint) ? run + 1 : 0;
        if (run > TextBounds::maximumCombiningRun) {
            fit.cut.marks = true;
        } else {
            const QStringView piece = inserted.sliced(at, units);
            const qsizetype cost = sizeOf(piece);
            if (size + cost > left) {
                fit.cut.size = true;
                break;
            }
            kept.append(piece);
            size += cost;
        }
        at += units;
    }

    if (unit == Unit::characters && exceeds(joined(before, kept, after))) {
        const QString head = before.toString();
        const QString tail = after.toString();
        const qsizetype characters = amount - graphemeCount(head) - graphemeCount(tail);
        kept = graphemePrefix(kept, std::max<qsizetype>(characters, 0));
        // A character joined across the seams counts once, so this rarely takes more than one step.
        while (!kept.isEmpty() && exceeds(head + kept + tail))
            kept = graphemePrefix(kept, graphemeCount(kept) - 1);
        fit.cut.size = true;
    }
    // A run of marks the text after begins with may join one the kept text ends with.
    if (cutMarksAtTheSeam(before, kept, after))
        fit.cut.marks = true;
    return fit;
}

FieldLimit::Fit FieldLimit::fitLine(QStringView before, QStringView inserted, QStringView after) const
{
    const TextCharacters::OneLine line = TextCharacters::asOneLine(inserted);
    Fit fit = fitInsert(before, line.text, after);
    fit.cut.controls = line.controlsLeftOut;
    return fit;
}

QString FieldLimit::fitted(const QString& text) const
{
    return fitLine({}, text, {}).text;
}

} // namespace velmo
