/*
 * Checks how TelemetryReadings turns an optional radio observation, three request switches (T/RX,
 * S-meter, voltage) and the current time into shown values, detail lines, notes and a snapshot
 * line. A value that was not requested names the switch that enables it. A value that was
 * requested but not read shows "Unavailable".
 */
#include "cat/telemetry/telemetry_readings.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

// A fixed completion time. Passing it plus 75 seconds as the current time yields "1 min ago".
const QDateTime kDone = QDateTime::fromString("2025-03-04T05:06:07Z", Qt::ISODate);

std::optional<RadioObservation> observation(std::optional<uint8_t> trx, std::optional<int> sMeter,
                                            bool status)
{
    RadioProbeResult result;
    result.radioID = 0x0090;
    result.selectedModel = "G90";
    result.matchesProfile = true;
    // Without status, frequency and mode stay unset, and the snapshot line below stays empty.
    if (status) {
        result.frequencyHz = 14'074'000;
        result.modeCode = 1;
    }
    result.trxStatusCode = trx;
    result.sMeterRaw = sMeter;
    result.optionalReadNotes = {"voltage meter: The radio rejected a CI-V query."};
    return RadioObservation::make("G90", {"/dev/ttyUSB0", "88", 19200, 2}, result, kDone);
}

TEST(TelemetryReadings, ShowsReadValuesAndNamesMissingOnesByTheirSwitch)
{
    // With no observation, the requested S-meter reads "Unavailable" while the others are "Not
    // requested".
    const auto none = TelemetryReadings::make(std::nullopt, false, true, false, kDone);
    EXPECT_EQ(none.snapshotLine, "");
    EXPECT_EQ(none.trx, (TelemetryReading{"Not requested", "Enable this read in CAT Connection"}));
    EXPECT_EQ(none.sMeter.value, "Unavailable");
    EXPECT_EQ(none.voltageMeter,
              (TelemetryReading{"Not requested", QString::fromUtf8("Raw CI-V value · 0–255, not volts")}));
    EXPECT_TRUE(none.notes.isEmpty());

    EXPECT_EQ(TelemetryReadings::make(std::nullopt, true, false, false, kDone).trx,
              (TelemetryReading{"Unavailable", "No valid one-shot T/RX reply"}));

    const auto read =
        TelemetryReadings::make(observation(0x10, 0, true), true, true, true, kDone.addSecs(75));
    EXPECT_EQ(read.trx,
              (TelemetryReading{"TX", QString::fromUtf8("One-shot CI-V reply 0x10 · cable PTT wiring is "
                                                        "separate")}));
    // A raw reading of 0 is shown as a value, not treated as missing.
    EXPECT_EQ(read.sMeter, (TelemetryReading{"0", QString::fromUtf8("Raw CI-V value · 0–255")}));
    // The voltage read was requested, but the observation carries no voltage value.
    EXPECT_EQ(read.voltageMeter.value, "Unavailable");
    EXPECT_TRUE(read.snapshotLine.startsWith("Snapshot completed "));
    EXPECT_TRUE(read.snapshotLine.endsWith(QString::fromUtf8(" · 1 min ago")));
    EXPECT_EQ(read.notes, QStringList{"voltage meter: The radio rejected a CI-V query."});

    EXPECT_EQ(TelemetryReadings::make(observation(0x01, std::nullopt, false), false, false, false, kDone)
                  .snapshotLine,
              "");
}

} // namespace
} // namespace velmo
