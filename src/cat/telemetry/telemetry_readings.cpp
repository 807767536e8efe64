/*
 * Turns an optional radio observation and the three optional-read switches into the texts the
 * Telemetry page shows. The snapshot line is filled only when an observation exists and reports a
 * status. The T/RX state and the two raw meters each show a value when the probe result carries
 * one, and otherwise fall back to "Unavailable" when the read was switched on or "Not requested"
 * when it was off. Notes are copied from the probe result.
 */
#include "cat/telemetry/telemetry_readings.h"

#include <QLocale>

namespace velmo
{

namespace
{

QString missing(bool requested)
{
    return requested ? QStringLiteral("Unavailable") : QStringLiteral("Not requested");
}

// A present raw value is shown as its decimal number, so 128 reads "128". A missing one reads
// according to whether its switch was on.
TelemetryReading meter(const std::optional<int>& raw, bool requested, const QString& detail)
{
    return {raw ? QString::number(*raw) : missing(requested), detail};
}

} // namespace

TelemetryReadings TelemetryReadings::make(const std::optional<RadioObservation>& observation,
                                          bool readTRXStatus, bool readSMeter, bool readVoltageMeter,
                                          const QDateTime& now)
{
    TelemetryReadings readings;
    // Null when there is no observation. Every reading below then takes its missing text, and the
    // notes stay empty.
    const RadioProbeResult* result = observation ? &observation->result() : nullptr;
    if (observation && observation->hasStatus()) {
        const QString when =
            QLocale().toString(observation->completedAt().toLocalTime(), QLocale::ShortFormat);
        readings.snapshotLine = QStringLiteral("Snapshot completed ") + when + QStringLiteral(" \u00B7 ") +
                                observation->ageDescription(now);
    }
    // A T/RX code of 0 reads RX and any other code reads TX. For example, code 1 shows "TX" with
    // the detail "One-shot CI-V reply 0x01".
    const auto code = result ? result->trxStatusCode : std::nullopt;
    if (code) {
        readings.trx = {*code == 0 ? QStringLiteral("RX") : QStringLiteral("TX"),
                        QString::asprintf("One-shot CI-V reply 0x%02X \u00B7 cable PTT wiring is separate",
                                          unsigned(*code))};
    } else if (readTRXStatus) {
        readings.trx = {QStringLiteral("Unavailable"), QStringLiteral("No valid one-shot T/RX reply")};
    } else {
        readings.trx = {QStringLiteral("Not requested"),
                        QStringLiteral("Enable this read in CAT Connection")};
    }
    readings.sMeter = meter(result ? result->sMeterRaw : std::nullopt, readSMeter,
                            QString::fromUtf8("Raw CI-V value · 0–255"));
    readings.voltageMeter = meter(result ? result->voltageMeterRaw : std::nullopt, readVoltageMeter,
                                  QString::fromUtf8("Raw CI-V value · 0–255, not volts"));
    if (result)
        readings.notes = result->optionalReadNotes;
    return readings;
}

} // namespace velmo
