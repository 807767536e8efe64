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

namespace
{

// A text read a code unit at a time, as TextCharacters::OneLineUnits reads a line.
class Units
{
  public:
    explicit Units(QStringView text) : text_(text) {}
    bool next(char16_t& unit)
    {
        if (at_ == text_.size())
            return false;
        unit = text_[at_++].unicode();
        return true;
    }

  private:
    QStringView text_;
    qsizetype at_ = 0;
};

// The front of the one rule of what fits, over the inserted text's units as `units` gives them: each run of
// marks cut to 30 (the marks the text before ends with counted in it) and what follows it kept, then the
// cheap door, in code units (or bytes), at the inserted end: once the kept text fills it, nothing further is
// read.
template <typename Source>
FieldLimit::Fit fitFront(const FieldLimit& limit, QStringView before, Source& units, qsizetype atMost,
                         QStringView after)
{
    FieldLimit::Fit fit;
    QString& kept = fit.text;
    const qsizetype left = std::max<qsizetype>(limit.room() - limit.sizeOf(before) - limit.sizeOf(after), 0);
    kept.reserve(std::min(left, atMost));
    qsizetype size = 0;
    qsizetype run = trailingMarks(before).first;
    // The last code point judged, and whether it is a mark: a long run often repeats one mark.
    char32_t judged = 0;
    bool judgedMark = false;
    char16_t unit = 0;
    bool more = units.next(unit);
    while (more) {
        // One code point: a unit, or a surrogate pair.
        char16_t piece[2] = {unit, 0};
        qsizetype length = 1;
        more = units.next(unit);
        if (more && QChar::isHighSurrogate(piece[0]) && QChar::isLowSurrogate(unit)) {
            piece[1] = unit;
            length = 2;
            more = units.next(unit);
        }
        const char32_t codePoint = length == 2 ? QChar::surrogateToUcs4(piece[0], piece[1]) : piece[0];
        if (codePoint != judged) {
            judged = codePoint;
            judgedMark = isMark(codePoint);
        }
        run = judgedMark ? run + 1 : 0;
        if (run > TextBounds::maximumCombiningRun) {
            fit.cut.marks = true;
            continue;
        }
        const qsizetype cost = limit.unit == FieldLimit::Unit::characters
                                   ? length
                                   : (length == 2 ? 4 : utf8Bytes(QChar(piece[0])));
        if (size + cost > left) {
            fit.cut.size = true;
            break;
        }
        kept.append(reinterpret_cast<const QChar*>(piece), length);
        size += cost;
    }
    return fit;
}

// The rest of the rule, on what the front kept: the limit in characters, then a run of marks the text after
// begins with that would join one the kept text ends with.
FieldLimit::Fit fitBack(const FieldLimit& limit, QStringView before, FieldLimit::Fit fit, QStringView after)
{
    QString& kept = fit.text;
    if (limit.unit == FieldLimit::Unit::characters && limit.exceeds(joined(before, kept, after))) {
        const QString head = before.toString();
        const QString tail = after.toString();
        const qsizetype characters = limit.amount - graphemeCount(head) - graphemeCount(tail);
        kept = graphemePrefix(kept, std::max<qsizetype>(characters, 0));
        // A character joined across the seams counts once, so this rarely takes more than one step.
        while (!kept.isEmpty() && limit.exceeds(head + kept + tail))
            kept = graphemePrefix(kept, graphemeCount(kept) - 1);
        fit.cut.size = true;
    }
    if (cutMarksAtTheSeam(before, kept, after))
        fit.cut.marks = true;
    return fit;
}

} // namespace

FieldLimit::Fit FieldLimit::fitInsert(QStringView before, QStringView inserted, QStringView after) const
{
    Units units(inserted);
    return fitBack(*this, before, fitFront(*this, before, units, inserted.size(), after), after);
}

FieldLimit::Fit FieldLimit::fitLine(QStringView before, QStringView inserted, QStringView after) const
{
    // The text is made one line only as far as the front reads it: a paste of megabytes into a line of a few
    // hundred characters costs what that line keeps, and a scan for the controls it would leave out.
    TextCharacters::OneLineUnits units(inserted);
    Fit fit = fitFront(*this, before, units, inserted.size(), after);
    fit.cut.controls = units.controlsLeftOut() || TextCharacters::leavesControlsOut(units.rest());
    fit.cut.unwritable = units.unwritableLeftOut() || units.unwritableInRest();
    return fitBack(*this, before, std::move(fit), after);
}

QString FieldLimit::fitted(const QString& text) const
{
    return fitLine({}, text, {}).text;
}

} // namespace velmo
