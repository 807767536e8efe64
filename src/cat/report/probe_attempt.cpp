/*
 * Maps operator PTT observations to and from their stored text and builds a report file name from
 * the model and start time. It also exports or atomically saves an attempt's report with the
 * operator observation block appended.
 */
#include "cat/report/probe_attempt.h"

#include "cat/operator_radio_notes.h"
#include "cat/report/probe_diagnostic.h"
#include "support/durable_files.h"
#include "support/time_formats.h"

#include <QTextBoundaryFinder>

namespace velmo
{

QString rawValue(OperatorPTTObservation observation)
{
    switch (observation) {
    case OperatorPTTObservation::notRecorded:
        break;
    case OperatorPTTObservation::stayedReceive:
        return QStringLiteral("Radio stayed in RX");
    case OperatorPTTObservation::unexpectedTransmit:
        return QStringLiteral("Unexpected TX observed");
    case OperatorPTTObservation::other:
        return QStringLiteral("Other observation");
    }
    // notRecorded breaks out of the switch to share this fallback text.
    return QStringLiteral("Not recorded");
}

std::optional<OperatorPTTObservation> operatorPTTObservation(const QString& text)
{
    // Reverses rawValue by trying each observation in turn. Unknown text gives nullopt, and "Not
    // recorded" maps back to notRecorded.
    for (auto observation : allOperatorPTTObservations) {
        if (rawValue(observation) == text)
            return observation;
    }
    return std::nullopt;
}

namespace
{

// Each user-perceived character that is not a letter or number becomes one "-".
QString fileSafeModel(const QString& model)
{
    QString safe;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, model);
    qsizetype start = 0;
    while (start < model.size()) {
        // Each step moves to the next grapheme boundary, so a letter with its combining marks is
        // kept or replaced as one unit; for example, "X6100 Pro" becomes "X6100-Pro". A negative
        // result means there is no further boundary, so the rest of the string is taken.
        qsizetype end = finder.toNextBoundary();
        if (end < 0)
            end = model.size();
        const QString character = model.mid(start, end - start);
        // Only the first code point of the cluster decides, and a letter or number keeps its whole
        // cluster.
        const char32_t first = character.toUcs4().value(0);
        safe += QChar::isLetterOrNumber(first) ? character : QStringLiteral("-");
        start = end;
    }
    return safe;
}

} // namespace

QString ProbeAttempt::suggestedFilename() const
{
    return QStringLiteral("Velmo-CAT-") + fileSafeModel(model) + u'-' + fileStampUTC(startedAt) +
           QStringLiteral(".txt");
}

QString ProbeAttempt::exportReport() const
{
    const QString note = OperatorRadioNotes::singleLine(observationNote);
    const QStringList block{
        QString(),
        QStringLiteral("Post-test operator observation (not measured by this app):"),
        QStringLiteral("Radio PTT behavior: ") + rawValue(pttObservation),
        QStringLiteral("Observation entered (UTC): ") +
            (observationRecordedAt ? ProbeDiagnostic::timestamp(*observationRecordedAt)
                                   : QStringLiteral("Not recorded")),
        QStringLiteral("Operator note: ") + (note.isEmpty() ? QStringLiteral("Not provided") : note),
    };
    // The block starts with an empty string, so the join leaves a blank line between the report
    // and the observation.
    return report + u'\n' + block.join(u'\n');
}

std::optional<QString> ProbeAttempt::save(const QString& path) const
{
    return writeTextAtomically(path, exportReport());
}

std::optional<QString> writeTextAtomically(const QString& path, const QString& text)
{
    return DurableFiles::writeChosenFile(path, text.toUtf8());
}

} // namespace velmo
