#include "app/help_availability.h"

namespace velmo
{

HelpAvailability helpAvailability(const QString& storedModelID)
{
    // Exact, case-sensitive ids: only the G90 and G106 have a documented identity profile, the X6100's
    // live reads are paused, and every other id has none.
    if (storedModelID == QStringLiteral("G90") || storedModelID == QStringLiteral("G106"))
        return {
            "Read-only CAT candidate",
            "A documented identity profile is available for a deliberate one-shot read. The physical radio, "
            "firmware and cable behavior still require verification."};
    if (storedModelID == QStringLiteral("X6100"))
        return {
            "Live CAT paused",
            "Live CAT reads for X6100 are temporarily unavailable. A watched DEV/USB-C identity read "
            "coincided "
            "with a brief TX indicator; the cause remains unknown. Offline CAT Studio is available without "
            "opening the radio port."};
    return {"Offline CAT tools only", "No documented radio-ID mapping is configured for this model. Live CAT "
                                      "reads are unavailable; offline "
                                      "CAT Studio remains available."};
}

} // namespace velmo
