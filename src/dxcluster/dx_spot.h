#pragma once

#include <QDateTime>
#include <QString>

namespace velmo
{

// One cluster report of another operator's observation.
struct DXSpot {
    // The spotted station, upper case.
    QString call;
    // The reporting station, upper case.
    QString spotter;
    qint64 frequencyHz = 0;
    // Free text between call and time, trimmed, case as received.
    QString comment;
    // UTC, placed on a calendar day by the parser.
    QDateTime reportedAt;
    // "FT8" ... "AM", or "Unknown".
    QString modeHint;

    // call/hertz/whole seconds: the same call, frequency and minute are one spot whoever reported it.
    QString id() const;

    bool operator==(const DXSpot&) const = default;
};

} // namespace velmo
