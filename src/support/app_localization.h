#pragma once

#include <QList>
#include <QString>
#include <variant>

namespace velmo
{

// One argument of a printf-style template: text for "%@", a 64-bit integer for "%ld", a real for "%.1f".
using FormatArgument = std::variant<QString, qint64, double>;

// The formatter of the status sentences: printf-style placeholders filled in the fixed POSIX locale
// (full stop as decimal separator, no digit grouping) whatever the operator's region, with "%@" for text.
namespace AppLocalization
{

// With no arguments the template comes back unchanged, "%" included; otherwise its placeholders are
// filled in order (or by position, "%2$@").
QString message(const QString& format, const QList<FormatArgument>& arguments = {});

// "ADX record 12: <detail>. Nothing was imported." ("ADI" for any format other than exactly "ADX").
QString importRecordError(const QString& format, qint64 number, const QString& detail);

} // namespace AppLocalization

} // namespace velmo
