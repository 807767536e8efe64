/*
 * Maps a radio model id to its CAT read availability through the model catalogue's row, and gives
 * each availability the title and explanation text shown for it. liveReadBlocked is derived from
 * availability alone, so a model's catalogue row is what decides whether live reads are paused.
 */
#include "cat/cat_hardware_safety_policy.h"

namespace velmo
{

const QString CATHardwareSafetyPolicy::x6100Explanation =
    QStringLiteral("Live CAT reads for X6100 are temporarily unavailable. A watched DEV/USB-C identity read "
                   "coincided with a "
                   "brief TX indicator; the cause remains unknown. Offline CAT Studio is available without "
                   "opening the radio "
                   "port.");

QString title(CATReadAvailability availability)
{
    // noDocumentedIdentityProfile breaks out to the shared fallback return after the switch, and
    // that return also serves any value outside the three listed enumerators.
    switch (availability) {
    case CATReadAvailability::candidateForReadOnlyTest:
        return QStringLiteral("Read-only CAT candidate");
    case CATReadAvailability::pausedAfterTXIndication:
        return QStringLiteral("Live CAT paused");
    case CATReadAvailability::noDocumentedIdentityProfile:
        break;
    }
    return QStringLiteral("Offline CAT tools only");
}

QString explanation(CATReadAvailability availability)
{
    // Same layout as title(): the paused case reuses the shared policy text, and the no-profile
    // case falls through to the final return.
    switch (availability) {
    case CATReadAvailability::candidateForReadOnlyTest:
        return QStringLiteral(
            "A documented identity profile is available for a deliberate one-shot read. The "
            "physical radio, firmware and cable behavior still require verification.");
    case CATReadAvailability::pausedAfterTXIndication:
        return CATHardwareSafetyPolicy::x6100Explanation;
    case CATReadAvailability::noDocumentedIdentityProfile:
        break;
    }
    return QStringLiteral("No documented radio-ID mapping is configured for this model. Live CAT reads are "
                          "unavailable; offline CAT Studio remains available.");
}

CATReadAvailability CATHardwareSafetyPolicy::availability(const QString& model)
{
    const RadioModel* row = RadioModel::find(model);
    // A null row (the id is not in the catalogue) gets noDocumentedIdentityProfile, so such a
    // model shows the offline-only title and explanation.
    return row ? row->catRead : CATReadAvailability::noDocumentedIdentityProfile;
}

bool CATHardwareSafetyPolicy::liveReadBlocked(const QString& model)
{
    return availability(model) == CATReadAvailability::pausedAfterTXIndication;
}

} // namespace velmo
