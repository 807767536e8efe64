// What the Telemetry page shows for the current observation and the three
// optional-read switches: a missing value reads "Unavailable" when it was asked
// for and "Not requested" when it was not.
#pragma once

#include "cat/radio_observation.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo
{

struct TelemetryReading {
    QString value;
    QString detail;
    bool operator==(const TelemetryReading&) const = default;
};

struct TelemetryReadings {
    // Empty unless the observation came from a status read.
    QString snapshotLine;
    TelemetryReading trx;
    TelemetryReading sMeter;
    TelemetryReading voltageMeter;
    QStringList notes;

    static TelemetryReadings make(const std::optional<RadioObservation>& observation, bool readTRXStatus,
                                  bool readSMeter, bool readVoltageMeter, const QDateTime& now);
};

} // namespace velmo
