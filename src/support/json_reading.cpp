#include "support/json_reading.h"

namespace velmo
{

QJsonDocument readJson(const QByteArray& utf8, QJsonParseError* error)
{
    static const QByteArray mark("\xEF\xBB\xBF");
    if (utf8.indexOf(mark, 1) < 0)
        return QJsonDocument::fromJson(utf8, error);
    QByteArray escaped = utf8.left(1);
    escaped.append(utf8.mid(1).replace(mark, QByteArrayLiteral("\\ufeff")));
    return QJsonDocument::fromJson(escaped, error);
}

} // namespace velmo
