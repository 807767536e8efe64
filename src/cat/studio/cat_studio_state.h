// The CAT Studio page's texts and its offline actions. Nothing here opens a
// port: every action reads the page's own fields and writes one result text.
#pragma once

#include "cat/report/cat_report_file_loader.h"

#include <QString>
#include <variant>

namespace velmo
{

struct CATStudioState {
    QString frameHex = QStringLiteral("FE FE E0 01 03 00 40 07 14 00 FD");
    QString frameResult = QStringLiteral("Enter a complete hexadecimal CI-V frame and select Decode.");
    QString frequencyProposalMHz = QStringLiteral("14.074000");
    QString frequencyProposalResult =
        QStringLiteral("Enter a frequency and select Preview. Nothing will be sent.");
    QString transcriptText;
    QString transcriptResult = QStringLiteral(
        "Paste a local CAT report or combined bundle, then select Analyze. No radio port is opened.");
    QString tuneTraceResult = QStringLiteral(
        "Paste one set-frequency/read-back sequence, then select Check. No radio port is opened.");
    QString transcriptImportStatus;

    bool operator==(const CATStudioState&) const = default;
};

// The page's actions; `model` is the selected radio model, `addressHex` the
// address typed on the CAT Connection page.
namespace CATStudio
{

void decodeFrame(CATStudioState& state);
void previewFrequency(CATStudioState& state, const QString& model, const QString& addressHex);
void analyzeTranscript(CATStudioState& state);
void checkTuneTrace(CATStudioState& state, const QString& model, const QString& addressHex);

// Edits made on the page itself clear the results they make stale.
void setFrequencyProposal(CATStudioState& state, const QString& text);
void setTranscriptText(CATStudioState& state, const QString& text);

// The result of loading a report file chosen in the open panel.
void applyOpenedReport(CATStudioState& state, const QString& fileName,
                       const std::variant<QString, CATReportFileError>& loaded);

// Window-level changes that make the preview and the check stale.
void modelChanged(CATStudioState& state);
void connectionSettingsChanged(CATStudioState& state);

} // namespace CATStudio

} // namespace velmo
