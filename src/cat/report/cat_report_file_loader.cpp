#include "cat/report/cat_report_file_loader.h"

#include "cat/report/civ_transcript.h"

#include <QFile>
#include <QFileInfo>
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
    case CATReportFileError::unreadable:
        break;
    }
    return QStringLiteral("Could not open report. Existing text was kept.");
}

std::variant<QString, CATReportFileError> CATReportFileLoader::load(const QString& path)
{
    // Only regular files: opening a FIFO or a device would block the main thread.
    const QFileInfo info(path);
    if (!info.exists() || (!info.isFile()))
        return CATReportFileError::unreadable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CATReportFileError::unreadable;
    const qint64 limit = CIVTranscriptInspector::maximumUTF8Bytes;
    QByteArray bytes(limit + 1, Qt::Uninitialized);
    qint64 total = 0;
    while (total < limit + 1) {
        const qint64 got = file.read(bytes.data() + total, limit + 1 - total);
        if (got < 0)
            return CATReportFileError::unreadable;
        if (got == 0)
            break;
        total += got;
    }
    file.close();
    if (total > limit)
        return CATReportFileError::tooLarge;
    bytes.truncate(total);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return CATReportFileError::invalidUTF8;
    return text;
}

} // namespace velmo
