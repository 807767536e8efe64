// The window's CAT reports: recording each finished probe (its report, its diagnostics record and its
// entry in the attempt history), the history's notes and clearing, saving one report or the bundle, and
// opening a saved report into CAT Studio.
#pragma once

#include "cat/radio_connection_settings.h"
#include "cat/radio_probe_types.h"
#include "cat/report/probe_diagnostic.h"
#include "cat/window/cat_window_state.h"

#include "support/press_action.h"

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
    // The bundle text and its proposed file name, both for one instant.
    std::pair<QString, QString> prepareBundle() const;
    // Save report… of an attempt and Save all reports…, pressed on `control`: the save panel, then the
    // write. A press while that save is under way, its panel included, starts nothing and says so.
    void saveReportOf(const QUuid& attemptID, const QObject* control = nullptr);
    void saveAllReports(const QObject* control = nullptr);
    // The save of an attempt's report, once pressed (else null), and of the bundle.
    const PressAction* reportSave(const QUuid& attemptID) const;
    const PressAction& bundleSave() const { return bundleSave_; }

    // Reads the saved report or bundle the operator chose into the studio.
    void openSavedReport(const QString& path);

  signals:
    void changed();

  private:
    // Asks with `request`, then writes `text` there on the queue of chosen files and says how it went;
    // `failedLead` opens the failure sentence.
    void saveChosen(PressAction& save, const FilePanelRequest& request, const QString& text,
                    const QString& failedLead);
    // The sentence of a written file or of a failed write.
    void told(const QString& failedLead, const QString& path, const std::optional<QString>& failure);
    // A press refused while `save` is under way.
    void stillUnderWay(PressAction& save);

    CATWindowState& state_;
    QString versionLabel_;
    CATDiagnosticsSink diagnostics_;
    // Each attempt's report save, made at its first press.
    std::map<QUuid, std::unique_ptr<PressAction>> reportSaves_;
    PressAction bundleSave_{this, QStringLiteral("The save of all reports is still under way.")};
};

} // namespace velmo
