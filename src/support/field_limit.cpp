#include "support/field_limit.h"

#include "support/graphemes.h"
#include "support/text_bounds.h"

#include <QChar>
#include <QLocale>
#include <algorithm>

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

// `kept` moved back off the middle of a surrogate pair.
qsizetype wholeCodePoints(QStringView text, qsizetype kept)
{
    return kept > 0 && kept < text.size() && text[kept - 1].isHighSurrogate() ? kept - 1 : kept;
}

QString joined(QStringView a, QStringView b, QStringView c = {})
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
    // The cheap door: what is past the room in code units (or bytes) is never looked at again.
    const qsizetype around = sizeOf(before) + sizeOf(after);
    qsizetype kept = 0;
    if (unit == Unit::characters) {
        kept = std::clamp<qsizetype>(room() - around, 0, inserted.size());
    } else {
        for (qsizetype bytes = around; kept < inserted.size(); ++kept) {
            bytes += utf8Bytes(inserted[kept]);
            if (bytes > amount)
                break;
        }
    }
    kept = wholeCodePoints(inserted, kept);
    Cut cut = kept < inserted.size() ? Cut::size : Cut::none;

    // No mark past a full run, the marks the text before ends with counted in it.
    const qsizetype safe = TextBounds::streamSafeLength(joined(before, inserted.first(kept))) - before.size();
    if (safe < kept) {
        kept = std::max<qsizetype>(safe, 0);
        cut = Cut::marks;
    }

    if (unit == Unit::characters) {
        const QString head = before.toString();
        const QString tail = after.toString();
        QString part = inserted.first(kept).toString();
        if (exceeds(head + part + tail)) {
            const qsizetype left = amount - graphemeCount(head) - graphemeCount(tail);
            part = graphemePrefix(part, std::max<qsizetype>(left, 0));
            // A character joined across the seams counts once, so this rarely takes more than one step.
            while (!part.isEmpty() && exceeds(head + part + tail))
                part = graphemePrefix(part, graphemeCount(part) - 1);
            kept = part.size();
            if (cut == Cut::none)
                cut = Cut::size;
        }
    }
    // A run of marks the text after begins with may join one the kept text ends with.
    if (kept > 0 && !TextBounds::isStreamSafe(joined(before, inserted.first(kept), after))) {
        kept = 0;
        cut = Cut::marks;
    }
    return {kept, cut};
}

QString FieldLimit::fitted(const QString& text) const
{
    return text.left(fitInsert({}, text, {}).kept);
}

} // namespace velmo
