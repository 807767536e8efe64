// The fixed-form text report of one probe. Saved, copied, logged and read back
// offline, so its labels and layout are a file format: change nothing lightly.
#pragma once

#include "cat/operator_radio_notes.h"
#include "cat/radio_probe.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmo
{

struct ProbeReportInput {
    QString version;
    QDateTime startedAt;
    QString selectedModel;
    QString port;
    std::uint8_t address = 0;
    int baud = 0;
    int responseTimeoutSeconds = 0;
    bool includeStatus = false;
    QStringList optionalReads;
    std::optional<QDateTime> completedAt;
    std::optional<double> durationSeconds;
    std::optional<QString> portSummary;
    OperatorRadioNotes operatorNotes;
    QString outcome;
    std::vector<ProbeTraceEvent> events;
    // Events after the first 64 were dropped by the caller.
    bool truncated = false;
};

namespace ProbeDiagnostic
{

QString report(const ProbeReportInput& input);

// The time form used inside reports and bundles: "2025-03-04T05:06:07.123Z".
QString timestamp(const QDateTime& time);

} // namespace ProbeDiagnostic

} // namespace velmo
