// The window-level CAT logic: probe resets, the port watch, the guarded probe run
// with its delivery, the PTT observation's lock and the model-change steps; the
// connection settings' edits are its member `connection`, the reports its member
// `reports`. Pages only call these and render the state.
#pragma once

#include "cat/cat_read_safety_store.h"
#include "cat/radio_connection_settings_store.h"
#include "cat/radio_probe.h"
#include "cat/serial_port_catalog.h"
#include "cat/window/cat_connection_settings_controller.h"
#include "cat/window/cat_reports_controller.h"
#include "cat/window/cat_window_state.h"
#include "support/settings_action.h"

#include <QObject>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace velmo
{

struct CATWindowServices {
    SerialPortCatalog* serialPorts = nullptr; // may be attached later
    RadioConnectionSettingsStore settingsStore;
    CATReadSafetyStore safetyStore;
    CATDiagnosticsSink diagnostics;
    QString versionLabel;
};

class CATWindowController : public QObject
{
    Q_OBJECT
  public:
    CATWindowController(CATWindowServices services, const QString& selectedModel, QObject* parent = nullptr);
    // Stops a probe still running: it would hold the port and keep the exit waiting for its timeouts.
    ~CATWindowController() override;

    const CATWindowState& state() const { return state_; }
    // The window's port catalogue; pages exist only once it is attached.
    SerialPortCatalog& serialPorts() const { return *services_.serialPorts; }
    // The catalogue is created when the window's view is installed, after the window state.
    void attachSerialPorts(SerialPortCatalog* catalog);
    // The listed ports; none before a catalogue is attached.
    QStringList ports() const;
    const QString& versionLabel() const { return services_.versionLabel; }

    void resetProbe();
    void handlePortList(const QStringList& ports);
    StatusReadReadiness statusReadReadiness() const;
    // The observation only while it belongs to the selected model and current settings.
    std::optional<RadioObservation> currentObservation() const;

    // CAT Connection page controls.
    void setConnectionPageShown(bool shown);
    void setCableConfirmed(bool confirmed);
    void setReadTRXStatus(bool on);
    void setReadSMeter(bool on);
    void setReadVoltageMeter(bool on);
    void setOperatorRadioNotes(const OperatorRadioNotes& notes);
    void refreshPorts();
    void stopProbe();
    bool probeButtonsEnabled() const;
    bool statusReadEnabled() const;

    // Starts one probe when every guard passes; otherwise changes nothing at all.
    void runProbe(const RadioProbeProfile& profile, bool includeStatus);

    // The attempt panel's PTT observation; an unexpected transmit locks CAT reads for good, at once in every
    // window of the process, and its write follows on the settings queue. Ignored while that write runs.
    void setPTTObservation(const QUuid& attemptID, OperatorPTTObservation observation);

    // CAT Studio page.
    CATStudioState& studio() { return state_.studio; }
    void studioChanged();

    // The CAT steps of the window's radio-model change, in their fixed order.
    void selectModel(const QString& model);
    // The window timer's tick.
    void setNow(const QDateTime& now);

  signals:
    void changed();
    // A probe's delivery has been handled (recorded, and published when current).
    void probeDelivered();

  private:
    struct ProbeRequest;
    struct ProbeOutcome;

    void deliver(const ProbeRequest& request, const ProbeOutcome& outcome);
    // handlePortList over the catalogue's list, once it has one.
    void checkPortList();
    // The lock as stored now; every window asks the store, so a lock taken in one stops probes in all.
    bool readsLocked() const;
    QString lockedSentence() const;
    // The sentence for held-back reads: the lock's, or why the file that may hold one is waited for.
    QString heldBackSentence() const;
    void setLockState(CATReadSafetyStore::LockState lockState);
    // Another window or process (or this one) changed the stored lock or incident.
    void lockChanged();
    // The connection settings in force are new: reset what depended on the old ones.
    void connectionSettingsTaken(bool portChanged, const UserDefaultsStatus& notSaved);
    void lockWritten(const UserDefaultsStatus& saved);
    // Runs after every action: the cable-confirmation handler of the shown page, then a repaint.
    void finish(bool cableWasConfirmed);
    bool portListed(const QString& path) const;

    CATWindowServices services_;
    CATWindowState state_;
    bool connectionPageShown_ = false;
    // The lock's write; the lock itself holds from the press.
    SettingsAction lockWrite_{this};

  public:
    // The attempt history's recording and actions, the report saves and the opening of a saved report;
    // shares this controller's state, and its changed() is this controller's.
    CATReportsController reports{state_, services_.versionLabel, services_.diagnostics};
    // The connection settings' edits of the selected model; shares this controller's state, and its
    // changed() is this controller's.
    CATConnectionSettingsController connection{state_, services_.settingsStore};

    // The lock's write is on the settings queue (the lock already holds).
    bool lockBeingWritten() const { return lockWrite_.running(); }
};

} // namespace velmo
