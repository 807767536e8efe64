#include "support/field_limit.h"

#include "support/text_bounds.h"

#include <QChar>
#include <QLocale>

namespace velmo
{

qsizetype FieldLimit::sizeOf(QStringView text) const
{
    if (unit == Unit::characters)
        return text.size();
    // UTF-8 bytes without making them: 1 to 3 a code unit, a surrogate pair 4 in all.
    qsizetype bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        bytes += u < 0x80 ? 1 : u < 0x800 || QChar::isSurrogate(u) ? 2 : 3;
    }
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

} // namespace velmo
