/*
 * Loads a chosen report file as text and refuses it when it is too large, is not valid UTF-8, or
 * holds a long run of combining marks. message turns each refusal into a status sentence saying
 * that the existing text was kept.
 */
#include "cat/report/cat_report_file_loader.h"

#include "cat/report/civ_transcript.h"
#include "support/chosen_file.h"
#include "support/text_bounds.h"

#include <QStringDecoder>

namespace velmo
{

QString message(CATReportFileError error)
{
    switch (error) {
    case CATReportFileError::tooLarge:
        return QStringLiteral("Report exceeds the 500 KB limit. Existing text was kept.");
    case CATReportFileError::invalidUTF8:
        return QStringLiteral("Report is not UTF-8 text. Existing text was kept.");
    case CATReportFileError::combiningRun:
        return QStringLiteral(
            "Report holds more than 30 combining marks in a row on one letter. Existing text was kept.");
    case CATReportFileError::unreadable:
        break;
    }
    return QStringLiteral("Could not open report. Existing text was kept.");
}

std::variant<QString, CATReportFileError> CATReportFileLoader::load(const QString& path)
{
    // The read uses the same byte limit that the transcript inspector applies to pasted text, so a
    // loaded report meets the inspector's size limit.
    auto read = readChosenFile(path, CIVTranscriptInspector::maximumUTF8Bytes);
    if (const auto* failure = std::get_if<ChosenFileFailure>(&read))
        return failure->error == ChosenFileError::tooLarge ? CATReportFileError::tooLarge
                                                           : CATReportFileError::unreadable;
    const QByteArray& bytes = std::get<QByteArray>(read);
    // The size is checked again after the read, so a read that returns more bytes than the limit
    // is still refused as too large.
    if (bytes.size() > CIVTranscriptInspector::maximumUTF8Bytes)
        return CATReportFileError::tooLarge;
    // The whole buffer is decoded in one stateless pass. If hasError reports any invalid sequence,
    // the text is dropped rather than shown with replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return CATReportFileError::invalidUTF8;
    // This check runs last, so only text that already decoded cleanly is scanned for long mark
    // runs.
    if (!TextBounds::isStreamSafe(text))
        return CATReportFileError::combiningRun;
    return text;
}

} // namespace velmo
