/*
 * Turns each finished probe into a stored attempt and a diagnostics record, and handles the
 * history's notes and clearing, saving one report or all of them through a file panel, and loading
 * a saved report into the studio. All shown state lives in the shared CATWindowState; this
 * controller keeps only the version label, the diagnostics sink and the PressAction objects that
 * guard the saves. Each attempt's save is made lazily in reportSaves_, while the bundle has the
 * single bundleSave_. A second press while either is under way starts nothing and only sets the
 * "still under way" sentence.
 */
#include "cat/window/cat_reports_controller.h"

#include "cat/report/cat_report_file_loader.h"
#include "cat/window/cat_attempt_record.h"
#include "support/isolated_text.h"

#include <QFileInfo>

namespace velmo
{

namespace
{
// The channel name passed with every attempt record to the diagnostics sink.
const QString catChannel = QStringLiteral("cat");
} // namespace

CATReportsController::CATReportsController(CATWindowState& state, QString versionLabel,
                                           CATDiagnosticsSink diagnostics, QObject* parent)
    : QObject(parent), state_(state), versionLabel_(std::move(versionLabel)),
      diagnostics_(std::move(diagnostics))
{
}

void CATReportsController::recordAttempt(const ProbeReportInput& input,
                                         const RadioConnectionSettings& settings,
                                         const std::optional<RadioProbeResult>& result)
{
    // Built once and used both as the record's detail and as the stored attempt's report, so the
    // two always agree.
    const QString report = ProbeDiagnostic::report(input);
    // With an empty sink the record is skipped, but the attempt is still added to the history
    // below.
    if (diagnostics_)
        diagnostics_(catAttemptCompletedRecord(input.selectedModel, input.outcome, report,
                                               input.completedAt.value_or(QDateTime::currentDateTimeUtc())),
                     catChannel);

    ProbeAttempt attempt;
    attempt.startedAt = input.startedAt;
    attempt.model = input.selectedModel;
    attempt.port = input.port;
    attempt.action =
        input.includeStatus ? QStringLiteral("Read radio status") : QStringLiteral("Identify radio");
    attempt.outcome = input.outcome;
    attempt.report = report;
    // Null when the caller decided not to keep a result; deliver passes null for a cancelled or
    // failed probe.
    attempt.radioResult = result;
    attempt.settings = settings;
    state_.attemptHistory.append(attempt);
}

void CATReportsController::setObservationNote(const QUuid& attemptID, const QString& note)
{
    state_.attemptHistory.setObservationNote(note, attemptID, QDateTime::currentDateTimeUtc());
    emit changed();
}

void CATReportsController::clearHistory()
{
    state_.attemptHistory.clear();
    // While reads are locked, the cleared history still explains the lock with a standing
    // sentence; otherwise any earlier save message is cleared.
    state_.reportSaveMessage =
        state_.catReadLocked
            ? Sentence(QStringLiteral("History cleared. CAT reads remain locked after reported "
                                      "TX/CW."),
                       SentenceKind::standing)
            : Sentence();
    emit changed();
}

std::pair<QString, QString> CATReportsController::prepareBundle() const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Both take the same `now`, so the bundle's time and its file name cannot differ by a tick.
    return {state_.attemptHistory.exportBundle(versionLabel_, now), ProbeAttemptHistory::bundleFilename(now)};
}

void CATReportsController::told(const QString& failedLead, const QString& path,
                                const std::optional<QString>& failure)
{
    // For example, a successful write to /tmp/r.txt says "Saved r.txt." with the name isolated,
    // while a failure says failedLead followed by the failure text.
    state_.reportSaveMessage = {failure ? failedLead + *failure
                                        : QStringLiteral("Saved ") +
                                              isolatedText(QFileInfo(path).fileName()) + u'.'};
    emit changed();
}

void CATReportsController::saveChosen(PressAction& save, const FilePanelRequest& request, const QString& text,
                                      const QString& failedLead)
{
    save.saveToChosenFile(
        request, [this](const QString&) { emit changed(); },
        [text](const QString& path) { return writeTextAtomically(path, text); },
        [this, failedLead](const QString& path, const std::optional<QString>& failure) {
            told(failedLead, path, failure);
        },
        // Cancelled: the press has ended, and what was said only while it lasted has gone.
        [this] { emit changed(); });
}

void CATReportsController::stillUnderWay(PressAction& save)
{
    save.sayStillUnderWay(state_.reportSaveMessage);
    emit changed();
}

const PressAction* CATReportsController::reportSave(const QUuid& attemptID) const
{
    const auto found = reportSaves_.find(attemptID);
    return found != reportSaves_.end() ? found->second.get() : nullptr;
}

void CATReportsController::saveReportOf(const QUuid& attemptID, const QObject* control)
{
    const ProbeAttempt* attempt = state_.attemptHistory.find(attemptID);
    if (!attempt)
        return;
    // operator[] makes an empty slot on first use, so each attempt gets one PressAction that lasts
    // across presses and keeps refusing repeats while its save runs.
    std::unique_ptr<PressAction>& save = reportSaves_[attemptID];
    if (!save)
        save =
            std::make_unique<PressAction>(this, QStringLiteral("The save of the report is still under way."));
    // press returns false and starts nothing when this attempt's save, its panel included, is
    // already under way; only then is the refusal said.
    const bool pressed = save->press(control, [&] {
        FilePanelRequest request;
        request.title = QStringLiteral("Save report");
        request.nameFilters = {QStringLiteral("Plain text (*.txt)")};
        request.suggestedName = attempt->suggestedFilename();
        saveChosen(*save, request, attempt->exportReport(), QStringLiteral("Could not save report: "));
    });
    if (!pressed)
        stillUnderWay(*save);
}

void CATReportsController::saveAllReports(const QObject* control)
{
    const bool pressed = bundleSave_.press(control, [&] {
        // prepareBundle fixes the text and the suggested name from one instant.
        const auto [text, name] = prepareBundle();
        FilePanelRequest request;
        request.title = QStringLiteral("Save all reports");
        request.nameFilters = {QStringLiteral("Plain text (*.txt)")};
        request.suggestedName = name;
        saveChosen(bundleSave_, request, text, QStringLiteral("Could not save reports: "));
    });
    if (!pressed)
        stillUnderWay(bundleSave_);
}

void CATReportsController::openSavedReport(const QString& path)
{
    // The file name alone labels the opened report; the loader's result is handed as it is to
    // CATStudio.
    CATStudio::applyOpenedReport(state_.studio, QFileInfo(path).fileName(), CATReportFileLoader::load(path));
    emit changed();
}

} // namespace velmo
