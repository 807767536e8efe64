#pragma once
// The worked-before rule read straight off the contacts, one walk per question: what the page's call index
// must answer.

#include "dxcluster/dx_spot.h"
#include "dxcluster/dx_spot_review.h"
#include "logbook/contact/local_qso.h"

#include <QList>
#include <QString>

namespace velmo::testing
{

// Some contact's callsign, upper-cased, is exactly the spot's call.
inline bool workedByScan(const DXSpot& spot, const QList<LocalQSO>& contacts)
{
    for (const LocalQSO& contact : contacts)
        if (contact.callsign.toUpper() == spot.call)
            return true;
    return false;
}

// ... and one such contact is on the spot's band; never for a spot outside every band.
inline bool workedOnBandByScan(const DXSpot& spot, const QList<LocalQSO>& contacts)
{
    const auto band = DXSpotReview::band(spot.frequencyHz);
    if (!band)
        return false;
    for (const LocalQSO& contact : contacts)
        if (contact.callsign.toUpper() == spot.call && DXSpotReview::band(contact.frequencyHz) == band)
            return true;
    return false;
}

inline QString badgeByScan(const DXSpot& spot, const QList<LocalQSO>& contacts)
{
    if (!workedByScan(spot, contacts))
        return QStringLiteral("New call in local logbook");
    return workedOnBandByScan(spot, contacts) ? QStringLiteral("Worked on this band")
                                              : QStringLiteral("Worked on another band");
}

} // namespace velmo::testing
