/*
 * Turns the selected model, the window's current observation and the present time into the Station
 * page's display texts. The catalogue row gives the family line, the hardware safety policy
 * decides availability, and availability in turn picks the connection card, the getting-started
 * steps and the page the button opens. The last probe card always has a value, while the frequency
 * and mode cards appear only for an observation that holds both.
 */
#include "station/station_overview.h"

#include "cat/civ_codec.h"
#include "radio/frequency_text.h"
#include "radio/radio_model.h"

namespace velmo
{

StationOverview StationOverview::make(const QString& model,
                                      const std::optional<RadioObservation>& observation,
                                      const QDateTime& now)
{
    StationOverview overview;
    const RadioModel& row = RadioModel::named(model);
    overview.familyLine = row.family + "  ·  " + row.summary;
    // The availability follows the stored id itself, not the catalogue row shown for it.
    overview.availability = CATHardwareSafetyPolicy::availability(model);
    overview.availabilityTitle = title(overview.availability);
    overview.availabilityExplanation = explanation(overview.availability);
    // Only this availability value offers a live read. Every other value shows the policy's own
    // title and explanation on the connection card.
    const bool liveReadsOffered = overview.availability == CATReadAvailability::candidateForReadOnlyTest;

    overview.radioConnection =
        liveReadsOffered ? StationStatusCardTexts{"Radio connection", "No active session", "cable.connector",
                                                  "Choose a port and run a deliberate read-only ID probe."}
                         : StationStatusCardTexts{"Radio connection", overview.availabilityTitle,
                                                  "cable.connector", overview.availabilityExplanation};

    if (!observation) {
        overview.lastProbe = {"Last ID probe", "Not verified", "checkmark.shield",
                              "A matching reply does not prove the printed model or firmware."};
    } else {
        // One age text is shared by the probe card and the frequency card, so both describe the
        // same reply time.
        const QString age = observation->ageDescription(now);
        const RadioProbeResult& result = observation->result();
        overview.lastProbe = {"Last ID probe", result.matchesProfile ? "Profile matched" : "Profile mismatch",
                              "checkmark.shield",
                              "One-shot reply " + age + "; printed model and firmware unverified."};
        // Both cards are set together or not at all, which keeps them consistent on the page.
        if (result.frequencyHz && result.modeCode) {
            overview.lastFrequency = StationStatusCardTexts{
                "Last read frequency", FrequencyText::measuredMHz(*result.frequencyHz) + " MHz",
                "waveform.path", "One-shot read " + age + "; not live."};
            overview.lastMode =
                StationStatusCardTexts{"Last read mode", CIVCodec::modeName(*result.modeCode), "dial.low",
                                       QString::asprintf("CI-V mode code 0x%02X", *result.modeCode)};
        }
    }

    // Step 1 is the same in both branches. Steps 2 and 3, the button text and the target page all
    // depend on liveReadsOffered.
    overview.gettingStartedSteps = {"1. Select the exact model printed on your radio."};
    if (liveReadsOffered) {
        overview.gettingStartedSteps << "2. Connect its documented CAT interface to your Mac."
                                     << "3. Open CAT Connection to inspect available serial ports.";
        overview.gettingStartedButton = "Open CAT Connection";
        overview.gettingStartedPage = AppPage::connection;
    } else {
        overview.gettingStartedSteps << "2. Live CAT reads are unavailable for this model in this build."
                                     << "3. Use CAT Studio for offline frame or report inspection.";
        overview.gettingStartedButton = "Open CAT Studio";
        overview.gettingStartedPage = AppPage::cat;
    }
    return overview;
}

} // namespace velmo
