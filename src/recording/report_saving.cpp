// Decode report of the stored whole-file scan, written where the operator chooses.
#include "ft8/report/digital_decode_report_builder.h"
#include "recording/digital_recording_workbench.h"
#include "support/bundle_info.h"
#include "support/durable_files.h"
#include "support/isolated_text.h"

#include <QFileInfo>
#include <chrono>

namespace velmo
{

void DigitalRecordingWorkbench::saveDigitalDecodeReport(DigitalSlotMode mode, const QObject* control)
{
    withWorkspace(mode, [this, control](auto& w) { saveDigitalDecodeReport(w, control); });
}

template <typename Mode>
void DigitalRecordingWorkbench::saveDigitalDecodeReport(ModeWorkspace<Mode>& w, const QObject* control)
{
    PressAction& save = Mode::protocol.mode == DigitalSlotMode::ft4 ? ft4ReportSave_ : ft8ReportSave_;
    const bool pressed = save.press(control, [&] {
        if (!state.wavURL || !w.scan.result)
            return;
        const std::optional<BundleInfo> bundle = BundleInfo::main();
        const std::string appVersion = bundle && bundle->version ? bundle->version->toStdString() : "unknown";
        const std::string sourceName = state.wavURL->filename().string();
        const DigitalDecodeReport report =
            Mode::report(*w.scan.result, sourceName, appVersion, std::chrono::system_clock::now());
        const QString modeWord = Mode::texts.name;
        Sentence& reportStatus = w.scan.reportStatus;
        QByteArray bytes;
        try {
            const std::vector<std::uint8_t> data = report.encodedData();
            bytes =
                QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
        } catch (const std::exception& error) {
            reportStatus = {"Could not prepare digital report: " + QString::fromUtf8(error.what())};
            emit changed();
            return;
        }
        FilePanelRequest request;
        request.title = "Save " + modeWord + " result report";
        request.nameFilters = {"JSON (*.json)"};
        request.suggestedName = QString::fromStdString(
            DigitalDecodeReportBuilder::defaultFileName(modeWord.toStdString(), sourceName));
        // Written whole under a temporary name and moved into place, so an old report is never half replaced;
        // on the queue of chosen files, after any save asked before it.
        save.saveToChosenFile(
            request, [this](const QString&) { emit changed(); },
            [bytes](const QString& path) { return DurableFiles::writeChosenFile(path, bytes); },
            [this, modeWord, &reportStatus](const QString& path, const std::optional<QString>& error) {
                reportStatus = {error ? "Could not save " + modeWord + " result report: " + *error
                                      : "Saved " + modeWord + " result report to " +
                                            isolatedText(QFileInfo(path).fileName()) + "."};
                emit changed();
            },
            // Cancelled: the press has ended, and what was said only while it lasted has gone.
            [this] { emit changed(); });
    });
    if (!pressed) {
        save.sayStillUnderWay(w.scan.reportStatus);
        emit changed();
    }
}

} // namespace velmo
