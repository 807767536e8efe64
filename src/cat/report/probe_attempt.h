// One recorded probe attempt with the operator's after-the-fact observation.
#pragma once

#include "cat/radio_connection_settings.h"
#include "cat/radio_probe.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <array>
#include <optional>

namespace velmo
{

enum class OperatorPTTObservation { notRecorded, stayedReceive, unexpectedTransmit, other };

inline constexpr std::array<OperatorPTTObservation, 4> allOperatorPTTObservations = {
    OperatorPTTObservation::notRecorded, OperatorPTTObservation::stayedReceive,
    OperatorPTTObservation::unexpectedTransmit, OperatorPTTObservation::other};

// The display text, which is also the stored raw value.
QString rawValue(OperatorPTTObservation observation);
std::optional<OperatorPTTObservation> operatorPTTObservation(const QString& rawValue);

struct ProbeAttempt {
    QUuid id = QUuid::createUuid();
    QDateTime startedAt;
    QString model;
    QString port;
    QString action;
    QString outcome;
    QString report;
    std::optional<RadioProbeResult> radioResult;
    std::optional<RadioConnectionSettings> settings;
    OperatorPTTObservation pttObservation = OperatorPTTObservation::notRecorded;
    QString observationNote;
    std::optional<QDateTime> observationRecordedAt;

    // "Velmo-CAT-<model with non-alphanumerics as '-'>-<yyyyMMdd-HHmmss>.txt" (UTC).
    QString suggestedFilename() const;
    // The report followed by the operator observation block.
    QString exportReport() const;
    // Writes exportReport as UTF-8, atomically; the file system's error text on failure.
    std::optional<QString> save(const QString& path) const;

    bool operator==(const ProbeAttempt&) const = default;
};

// Writes UTF-8 text atomically to a file the operator chose (the old file stays whole on failure); the error
// text on failure.
std::optional<QString> writeTextAtomically(const QString& path, const QString& text);

} // namespace velmo
