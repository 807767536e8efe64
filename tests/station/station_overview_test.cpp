/*
 * Checks StationOverview::make, which turns a radio model id, an optional RadioObservation and the
 * current time into the station page's card texts. The first test runs a table of models with no
 * observation: it checks the family line, the availability taken from CATHardwareSafetyPolicy, the
 * unverified probe card, and the getting-started guide, which splits on whether the model has live
 * reads. The second builds observations from probe results and checks the probe, frequency and
 * mode cards, first for a matched profile, then for a mismatch.
 */
#include "station/station_overview.h"

#include "cat/civ_codec.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

TEST(StationOverview, AvailabilityDecidesConnectionCardAndGettingStarted)
{
    // liveReads picks which of the two sets of connection and getting-started texts the row is
    // checked against.
    struct Case {
        QString model;
        QString familyLine;
        bool liveReads;
    };
    const Case cases[] = {
        {"G90", "HF transceiver  ·  20 W HF SDR", true},
        {"G106", "QRP transceiver  ·  Portable HF radio", true},
        {"X5105", "QRP transceiver  ·  Portable HF/6 m radio", false},
        {"X6100", "Portable SDR  ·  Portable HF/6 m SDR", false},
        {"X6200", "Portable SDR  ·  Newer portable SDR", false},
        // An id outside the catalogue shows the G90 row but keeps its own availability.
        {"g90", "HF transceiver  ·  20 W HF SDR", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model.toStdString());
        const StationOverview overview =
            StationOverview::make(c.model, std::nullopt, QDateTime::currentDateTimeUtc());
        EXPECT_EQ(overview.familyLine, c.familyLine);
        // Availability is read from the policy rather than written in the table, so each row
        // follows the policy, the lowercase id included.
        EXPECT_EQ(overview.availability, CATHardwareSafetyPolicy::availability(c.model));
        // With no observation, the probe card shows the same unverified texts for every model.
        EXPECT_EQ(overview.lastProbe,
                  (StationStatusCardTexts{"Last ID probe", "Not verified", "checkmark.shield",
                                          "A matching reply does not prove the printed model or "
                                          "firmware."}));
        EXPECT_FALSE(overview.lastFrequency);
        ASSERT_EQ(overview.gettingStartedSteps.size(), 3);
        if (c.liveReads) {
            EXPECT_EQ(overview.radioConnection.value, "No active session");
            EXPECT_EQ(overview.radioConnection.detail,
                      "Choose a port and run a deliberate read-only ID probe.");
            EXPECT_EQ(overview.gettingStartedButton, "Open CAT Connection");
            EXPECT_EQ(overview.gettingStartedPage, AppPage::connection);
            EXPECT_EQ(overview.gettingStartedSteps[1],
                      "2. Connect its documented CAT interface to your Mac.");
        } else {
            // Models without live reads show their availability's own title and explanation
            // instead of a session state.
            EXPECT_EQ(overview.radioConnection.value, title(overview.availability));
            EXPECT_EQ(overview.radioConnection.detail, explanation(overview.availability));
            EXPECT_EQ(overview.gettingStartedButton, "Open CAT Studio");
            EXPECT_EQ(overview.gettingStartedPage, AppPage::cat);
            EXPECT_EQ(overview.gettingStartedSteps[2],
                      "3. Use CAT Studio for offline frame or report inspection.");
        }
    }
}

TEST(StationOverview, ObservationCards)
{
    RadioConnectionSettings settings = RadioConnectionSettings::defaults("G90");
    settings.portPath = "/dev/ttyUSB0";
    settings.addressHex = "88";
    // A fixed completion time; the overview below is made 125 s later, which shows in both detail
    // texts as "2 min ago".
    const QDateTime completed = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    RadioProbeResult result;
    result.selectedModel = "G90";
    result.matchesProfile = true;
    result.frequencyHz = 14'074'000;
    result.modeCode = 0x01;
    // make can yield nothing, so the result is checked before it is handed to the overview.
    const auto withStatus = RadioObservation::make("G90", settings, result, completed);
    ASSERT_TRUE(withStatus);
    const StationOverview shown = StationOverview::make("G90", withStatus, completed.addSecs(125));
    EXPECT_EQ(shown.lastProbe.value, "Profile matched");
    EXPECT_EQ(shown.lastProbe.detail, "One-shot reply 2 min ago; printed model and firmware unverified.");
    ASSERT_TRUE(shown.lastFrequency && shown.lastMode);
    // 14'074'000 Hz is shown in MHz with six decimals: 14.074000.
    EXPECT_EQ(shown.lastFrequency->value, "14.074000 MHz");
    EXPECT_EQ(shown.lastFrequency->detail, "One-shot read 2 min ago; not live.");
    EXPECT_EQ(shown.lastMode->value, CIVCodec::modeName(0x01));
    EXPECT_EQ(shown.lastMode->detail, "CI-V mode code 0x01");

    // A mismatch with no mode code: neither the frequency card nor the mode card appears, even
    // though frequencyHz is still set.
    result.matchesProfile = false;
    result.modeCode.reset();
    const StationOverview partial =
        StationOverview::make("G90", RadioObservation::make("G90", settings, result, completed), completed);
    EXPECT_EQ(partial.lastProbe.value, "Profile mismatch");
    EXPECT_FALSE(partial.lastFrequency);
    EXPECT_FALSE(partial.lastMode);
}

} // namespace
} // namespace velmo
