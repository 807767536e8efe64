#pragma once

#include <QString>

namespace velmo
{

// The CAT read availability of a stored model id as the Help page words it: the policy's title and
// explanation. Kept in this one file so the CAT read safety policy can answer here when it lands.
struct HelpAvailability {
    QString title;
    QString explanation;
};

HelpAvailability helpAvailability(const QString& storedModelID);

} // namespace velmo
