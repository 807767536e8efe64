// The window's CAT reports: recording each finished probe (its report, its diagnostics record and its
// entry in the attempt history), the history's notes and clearing, saving one report or the bundle, and
// opening a saved report into CAT Studio.
#pragma once

#include "cat/radio_connection_settings.h"
#include "cat/radio_probe_types.h"
#include "cat/report/probe_diagnostic.h"
#include "cat/window/cat_window_state.h"

#include "support/chosen_file_save.h"

#include <QObject>
#include <QUuid>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace velmo
{

// Where a finished attempt's diagnostics record goes: (JSON object, channel).
using CATDiagnosticsSink = std::function<void(const QByteArray& record, const QString& channel)>;

// Shares the window controller's state. The operator's PTT observation stays with the window controller:
// an unexpected transmit locks the probe. Every action ends in changed(), except recordAttempt, whose
// caller announces the delivery.
class CATReportsController : public QObject
{
    Q_OBJECT
  public:
    // `state` belongs to the window's CAT controller and outlives this object.
    CATReportsController(CATWindowState& state, QString versionLabel, CATDiagnosticsSink diagnostics,
                         QObject* parent = nullptr);

    // Writes the report of a finished probe, its "cat-attempt-completed" record, and adds the attempt to
    // the history. `result` is kept only for a probe that answered and was not stopped.
    void recordAttempt(const ProbeReportInput& input, const RadioConnectionSettings& settings,
                       const std::optional<RadioProbeResult>& result);

    void setObservationNote(const QUuid& attemptID, const QString& note);
    void clearHistory();
    void saveReport(const ProbeAttempt& attempt, const QString& path);
    // The bundle text and its proposed file name, both for one instant.
    std::pair<QString, QString> prepareBundle() const;
    void saveBundle(const QString& bundleText, const QString& path);
    // Save report… of an attempt and Save all reports…: the save panel, then the write. A press while that
    // save is under way, its panel included, starts nothing and says so.
    void saveReportOf(const QUuid& attemptID);
    void saveAllReports();
    bool reportSaveUnderWay(const QUuid& attemptID) const;
    bool reportBeingWritten(const QUuid& attemptID) const;
    bool bundleSaveUnderWay() const { return bundleSave_.underWay(); }
    bool bundleBeingWritten() const { return bundleSave_.writing(); }

    // Reads the saved report or bundle the operator chose into the studio.
    void openSavedReport(const QString& path);

  signals:
    void changed();

  private:
    // Writes `text` to `path` on the queue of chosen files, then says how it went on this object's thread;
    // `failedLead` opens the failure sentence.
    void writeQueued(const QString& text, const QString& failedLead, const QString& path);
    // Asks with `request`, then writes `text` as writeQueued does.
    void saveChosen(ChosenFileSave& save, const FilePanelRequest& request, const QString& text,
                    const QString& failedLead);
    // The sentence of a written file or of a failed write.
    void told(const QString& failedLead, const QString& path, const std::optional<QString>& failure);

    CATWindowState& state_;
    QString versionLabel_;
    CATDiagnosticsSink diagnostics_;
    // Each attempt's report save, made at its first press.
    std::map<QUuid, std::unique_ptr<ChosenFileSave>> reportSaves_;
    ChosenFileSave bundleSave_{this};
};

} // namespace velmo
