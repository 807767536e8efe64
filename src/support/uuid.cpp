/*
 * Formats UUIDs as upper-case text without braces, including freshly created ones.
 */
#include "support/uuid.h"

namespace velmo
{

QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QString newUUIDText()
{
    return uuidText(QUuid::createUuid());
}

} // namespace velmo
