#pragma once

#include <QString>
#include <QUuid>

namespace velmo
{

// UUID text in macOS's form: upper case, no braces ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
QString uuidText(const QUuid& uuid);
QString newUUIDText();

} // namespace velmo
