#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace velmo
{

// Operating mode of a contact. The raw value is the stored text, the identity and the picker title.
enum class QSOMode { ssb, cw, ft8, ft4, am, fm, rtty, other };

namespace QSOModes
{
// Every mode in declaration order.
const QList<QSOMode>& allCases();
QString rawValue(QSOMode mode);
// Exactly one of the eight raw values, case-sensitive ("OTHER" is no mode).
std::optional<QSOMode> fromRawValue(QStringView text);
} // namespace QSOModes

} // namespace velmo
