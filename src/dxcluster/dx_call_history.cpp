/*
 * Builds and queries the table of calls and their bands: update rebuilds it in one pass, and
 * workedOnBand tests one bit.
 */
#include "dxcluster/dx_call_history.h"

#include "radio/amateur_bands.h"

namespace velmo
{

void DXCallHistory::update(const QList<LocalQSO>& contacts)
{
    // The same shared data at the same size is the very list already read, so nothing is rebuilt.
    if (contacts.isSharedWith(source_) && contacts.size() == source_.size())
        return;
    source_ = contacts;
    bands_.clear();
    bands_.reserve(contacts.size());
    for (const LocalQSO& contact : contacts) {
        quint32& bits = bands_[contact.callsign.toUpper()];
        if (const auto band = amateurBandIndex(contact.frequencyHz))
            bits |= 1u << *band;
    }
}

bool DXCallHistory::workedOnBand(const DXSpot& spot) const
{
    const auto band = amateurBandIndex(spot.frequencyHz);
    // An unknown call yields 0 from value(), so it tests false.
    return band && (bands_.value(spot.call) & (1u << *band)) != 0;
}

} // namespace velmo
