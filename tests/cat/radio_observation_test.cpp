/*
 * Tests how a RadioObservation is built from a model name, connection settings, a probe result and
 * a completion time, and how it reports on itself, together with the OperatorRadioNotes text
 * cleanup. The observation factory returns nothing when the model, the port or the address text is
 * unacceptable. belongsTo, hasStatus and ageDescription are then read off the stored values.
 */
#include "cat/operator_radio_notes.h"
#include "cat/radio_observation.h"
#include "common/qt_printers.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

// A fixed completion instant; every age case is an offset from it, so the expected text depends
// only on the difference.
const QDateTime kCompleted = QDateTime::fromString("2026-03-04T05:06:07Z", Qt::ISODate);

// Builds a result whose identity matched the G90 profile; withStatus adds the frequency and mode
// that a successful status read would fill in.
RadioProbeResult g90Result(bool withStatus)
{
    RadioProbeResult result;
    result.radioID = 0x0090;
    result.selectedModel = "G90";
    result.matchesProfile = true;
    if (withStatus) {
        result.frequencyHz = 14'074'000;
        result.modeCode = 0x01;
    }
    return result;
}

TEST(RadioObservation, RefusedForAnotherModelAnEmptyPortOrABadAddress)
{
    // The fourth field is the response timeout in seconds, as the next test shows when it changes
    // responseTimeoutSeconds.
    const RadioConnectionSettings good{"/dev/ttyUSB0", "88", 19200, 2};
    EXPECT_TRUE(RadioObservation::make("G90", good, g90Result(false), kCompleted));
    EXPECT_FALSE(RadioObservation::make("G106", good, g90Result(false), kCompleted));
    EXPECT_FALSE(RadioObservation::make("G90", {"", "88", 19200, 2}, g90Result(false), kCompleted));
    // Each of these address texts fails to parse, so make refuses the observation even though the
    // model and port are fine.
    for (const char* address : {"8", "0x8", ""})
        EXPECT_FALSE(
            RadioObservation::make("G90", {"/dev/ttyUSB0", address, 19200, 2}, g90Result(false), kCompleted))
            << address;
    EXPECT_TRUE(
        RadioObservation::make("G90", {"/dev/ttyUSB0", "0x88", 19200, 2}, g90Result(false), kCompleted));
}

TEST(RadioObservation, BelongsOnlyToTheSettingsItWasMadeWith)
{
    const RadioConnectionSettings settings{"/dev/ttyUSB0", "88", 19200, 2};
    const auto observation = RadioObservation::make("G90", settings, g90Result(true), kCompleted).value();
    EXPECT_TRUE(observation.belongsTo("G90", settings));
    RadioConnectionSettings changed = settings;
    changed.responseTimeoutSeconds = 3;
    // Changing only the timeout detaches the observation and restoring it reattaches it, so
    // belongsTo compares settings by value.
    EXPECT_FALSE(observation.belongsTo("G90", changed));
    changed.responseTimeoutSeconds = 2;
    EXPECT_TRUE(observation.belongsTo("G90", changed));
    EXPECT_FALSE(observation.belongsTo("G106", settings));
}

TEST(RadioObservation, HasStatusOnlyForAMatchingStatusRead)
{
    const RadioConnectionSettings settings{"/dev/ttyUSB0", "88", 19200, 2};
    // Status needs both a frequency and mode read and a profile match; optional-read notes do not
    // take it away.
    EXPECT_FALSE(RadioObservation::make("G90", settings, g90Result(false), kCompleted)->hasStatus());
    RadioProbeResult mismatch = g90Result(true);
    mismatch.matchesProfile = false;
    EXPECT_FALSE(RadioObservation::make("G90", settings, mismatch, kCompleted)->hasStatus());
    RadioProbeResult withNotes = g90Result(true);
    withNotes.optionalReadNotes = {"S-meter: The radio rejected a CI-V query."};
    EXPECT_TRUE(RadioObservation::make("G90", settings, withNotes, kCompleted)->hasStatus());
}

TEST(RadioObservation, AgeDescription)
{
    const auto observation =
        RadioObservation::make("G90", {"/dev/ttyUSB0", "88", 19200, 2}, g90Result(false), kCompleted).value();
    // Negative offsets read as 0 s and sub-second remainders are dropped (999 ms gives 0 s). Units
    // switch at 60 s, 60 min and 24 h, so 200,000,000 ms, about 55.5 h, gives 2 d.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 s ago"},         {-1000, "0 s ago"},       {999, "0 s ago"},
        {59'000, "59 s ago"},   {60'000, "1 min ago"},    {3'599'000, "59 min ago"},
        {7'200'000, "2 h ago"}, {86'399'000, "23 h ago"}, {200'000'000, "2 d ago"},
    };
    for (const auto& [milliseconds, text] : cases)
        EXPECT_EQ(observation.ageDescription(kCompleted.addMSecs(milliseconds)), text) << milliseconds;
}

TEST(OperatorRadioNotes, SingleLine)
{
    EXPECT_EQ(OperatorRadioNotes::singleLine("  X6100\nfirmware\t1.1.7  "), "X6100 firmware 1.1.7");
    // Output is cut to 120 characters.
    EXPECT_EQ(OperatorRadioNotes::singleLine(QString(200, u'a')), QString(120, u'a'));
    // Text made only of whitespace, including an em space, normalizes to an empty string.
    EXPECT_EQ(OperatorRadioNotes::singleLine(" \n\t\u2003"), "");
    // An accented letter written as two code points counts as one character.
    const QString accented = QString(119, u'a') + QStringLiteral("e\u0301") + QStringLiteral("bc");
    // 119 letters plus the two-code-point letter make 120 characters, so only the trailing "bc" is
    // cut.
    EXPECT_EQ(OperatorRadioNotes::singleLine(accented), QString(119, u'a') + QStringLiteral("e\u0301"));

    // normalized applies the same single-line cleanup to each of the three fields.
    const OperatorRadioNotes notes{" G90 \n", "v3.1\t b", "DE-19"};
    EXPECT_EQ(notes.normalized(), (OperatorRadioNotes{"G90", "v3.1 b", "DE-19"}));
}

} // namespace
} // namespace velmo
