/*
 * Builds the plain-text report of one probe from a ProbeReportInput. The report has four parts: a
 * fixed header of settings and timings, the operator's own notes marked as unverified, the CI-V
 * exchange with one event per line, and a closing caveat, all joined with newlines. Absent
 * optional values are spelled out ("Not recorded", "Not provided", "Not available", "Not
 * applicable") rather than left blank, so every label appears in every report.
 */
#include "cat/report/probe_diagnostic.h"

#include "support/time_formats.h"

#include <cmath>

namespace velmo
{

namespace ProbeDiagnostic
{

namespace
{

QString orNotProvided(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("Not provided") : text;
}

QString elapsedText(const std::optional<double>& seconds)
{
    if (!seconds)
        return QStringLiteral("Not recorded");
    // A NaN or negative duration prints as 0.000 s; otherwise it is rounded to milliseconds, e.g.
    // 1.23456 shows as 1.235 s.
    const double shown = (std::isnan(*seconds) || *seconds < 0) ? 0.0 : *seconds;
    return QString::asprintf("%.3f s", shown);
}

QString optionalReadsText(const ProbeReportInput& input)
{
    // Optional reads only belong to a status read, so an identify probe reports Not applicable
    // even when a list was given.
    if (!input.includeStatus)
        return QStringLiteral("Not applicable");
    if (input.optionalReads.isEmpty())
        return QStringLiteral("None");
    return input.optionalReads.join(QStringLiteral(", "));
}

} // namespace

QString timestamp(const QDateTime& time)
{
    return iso8601UTC(time, true);
}

QString report(const ProbeReportInput& input)
{
    const OperatorRadioNotes notes = input.operatorNotes.normalized();
    // The port summary goes through OperatorRadioNotes::singleLine; an absent one becomes an empty
    // string, which prints as "Not available".
    const QString usb = OperatorRadioNotes::singleLine(input.portSummary.value_or(QString()));
    // The address prints as two uppercase hex digits after 0x, e.g. 164 becomes "Radio address:
    // 0xA4".
    QStringList lines{
        QStringLiteral("Velmo Varovoz ") + input.version,
        QStringLiteral("Started (UTC): ") + timestamp(input.startedAt),
        QStringLiteral("Completed (UTC): ") +
            (input.completedAt ? timestamp(*input.completedAt) : QStringLiteral("Not recorded")),
        QStringLiteral("Elapsed: ") + elapsedText(input.durationSeconds),
        QStringLiteral("Selected profile: ") + input.selectedModel,
        QStringLiteral("Port candidate: ") + input.port,
        QStringLiteral("USB adapter metadata: ") + (usb.isEmpty() ? QStringLiteral("Not available") : usb),
        QString::asprintf("Radio address: 0x%02X", unsigned(input.address)),
        QStringLiteral("Serial speed: ") + QString::number(input.baud) + QStringLiteral(" baud"),
        QStringLiteral("Response timeout: ") + QString::number(input.responseTimeoutSeconds) +
            QStringLiteral(" s per query"),
        QStringLiteral("Action: ") +
            (input.includeStatus ? QStringLiteral("Read radio status") : QStringLiteral("Identify radio")),
        QStringLiteral("Optional reads requested: ") + optionalReadsText(input),
        QStringLiteral("Outcome: ") + input.outcome,
        QString(),
        QStringLiteral("Operator-supplied details (not verified by this app):"),
        QStringLiteral("Printed model: ") + orNotProvided(notes.printedModel),
        QStringLiteral("Firmware shown: ") + orNotProvided(notes.firmwareShown),
        QStringLiteral("CAT cable/adapter: ") + orNotProvided(notes.cableDescription),
        QString(),
        QStringLiteral("CI-V exchange:"),
    };
    // With no events, a placeholder line keeps the CI-V section from ending empty.
    if (input.events.empty())
        lines << QStringLiteral("No completed CI-V frame exchange recorded.");
    for (const auto& event : input.events)
        lines << event.line();
    // The 64 in this sentence is fixed text; whether events were dropped is decided by the caller
    // through truncated.
    if (input.truncated)
        lines << QStringLiteral("Additional matching frames were omitted after the first 64 events.");
    lines << QString()
          << QStringLiteral(
                 "The selected profile, port path and USB metadata do not independently identify the "
                 "physical radio or CAT channel. DTR/RTS-to-PTT wiring was confirmed by the operator, not "
                 "measured by this app.");
    // Lines are joined with a bare LF and no trailing newline; empty QStrings in the list become
    // blank lines.
    return lines.join(u'\n');
}

} // namespace ProbeDiagnostic

} // namespace velmo
