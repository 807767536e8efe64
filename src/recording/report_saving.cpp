// Decode report of the stored whole-file scan, written where the operator chooses.
#include "ft8/report/digital_decode_report_builder.h"
#include "recording/digital_recording_workbench.h"
#include "support/bundle_info.h"
#include "support/file_panels.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QSaveFile>
#include <chrono>

namespace velmo
{

void DigitalRecordingWorkbench::saveDigitalDecodeReport(bool ft4)
{
    DigitalPageState& s = state;
    if (!s.wavURL)
        return;
    const std::optional<BundleInfo> bundle = BundleInfo::main();
    const std::string appVersion = bundle && bundle->version ? bundle->version->toStdString() : "unknown";
    const std::string sourceName = s.wavURL->filename().string();
    const auto now = std::chrono::system_clock::now();
    std::optional<DigitalDecodeReport> report;
    if (ft4 && s.ft4RecordingResult)
        report = DigitalDecodeReportBuilder::ft4(*s.ft4RecordingResult, sourceName, appVersion, now);
    else if (!ft4 && s.ft8RecordingResult)
        report = DigitalDecodeReportBuilder::ft8(*s.ft8RecordingResult, sourceName, appVersion, now);
    if (!report)
        return;
    const QString modeWord = ft4 ? "FT4" : "FT8";
    QByteArray bytes;
    try {
        const std::vector<std::uint8_t> data = report->encodedData();
        bytes = QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    } catch (const std::exception& error) {
        (ft4 ? s.ft4ReportStatus : s.ft8ReportStatus) =
            "Could not prepare digital report: " + QString::fromUtf8(error.what());
        emit changed();
        return;
    }
    FilePanelRequest request;
    request.title = "Save " + modeWord + " result report";
    request.nameFilters = {"JSON (*.json)"};
    request.suggestedName = QString::fromStdString(
        DigitalDecodeReportBuilder::defaultFileName(modeWord.toStdString(), sourceName));
    FilePanels::current().save(request, this, [this, bytes, modeWord, ft4](std::optional<QString> path) {
        if (!path || path->isEmpty())
            return;
        // Written whole under a temporary name and moved into place, so an old report is never half replaced.
        QSaveFile file(*path);
        QString outcome;
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
            outcome = "Saved " + modeWord + " result report to " + QFileInfo(*path).fileName() + ".";
        else
            outcome = "Could not save " + modeWord + " result report: " + file.errorString();
        QMetaObject::invokeMethod(
            this,
            [this, outcome, ft4] {
                (ft4 ? state.ft4ReportStatus : state.ft8ReportStatus) = outcome;
                emit changed();
            },
            Qt::QueuedConnection);
    });
}

} // namespace velmo
