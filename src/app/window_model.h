#pragma once

#include "cat/serial_port_catalog.h"
#include "cat/window/cat_window_controller.h"
#include "digital/digital_selection.h"
#include "dxcluster/dx_cluster_connection.h"
#include "dxcluster/dx_cluster_page_state.h"
#include "live/audio_card_controller.h"
#include "live/capture/receive_audio_monitor.h"
#include "live/clock/mac_clock_check.h"
#include "live/live_receive_controller.h"
#include "logbook/logbook_window_controller.h"
#include "maintenance/firmware/firmware_library_controller.h"
#include "maintenance/network/network_check_controller.h"
#include "maintenance/screen/radio_screen_window.h"
#include "operating/digital_operating_controller.h"
#include "recording/digital_recording_workbench.h"
#include "station/frequency_preset_store.h"
#include "station/station_preset_controller.h"
#include "station/station_state.h"
#include "support/shell_state.h"
#include "support/user_defaults.h"

#include <QObject>
#include <QString>
#include <memory>

namespace velmo
{

// The state of one main window and its window-level handlers, apart from the widgets. Each subsystem's
// window fields live in its own state struct (declared in that subsystem's folder) and are members here;
// pages get references to the structs they read and write.
class WindowModel : public QObject
{
    Q_OBJECT
  public:
    // Builds the window state from the user defaults (window construction).
    explicit WindowModel(UserDefaults& defaults = UserDefaults::standard(), QObject* parent = nullptr);

    UserDefaults& defaults() { return defaults_; }
    QString selectedRadioModel() const;
    // Stores the selection; the model-change steps run when the stored id changes (in every window).
    void selectRadioModel(const QString& modelID);

    // When the window's view is installed: creates the long-lived objects. Runs once.
    void installObjects();
    // Each time the window's content appears.
    void windowAppeared();
    // The 3-second window timer.
    void timerFired();
    // The radio-model change steps, in their fixed order; runs on the GUI thread.
    void handleRadioModelChange(const QString& newModel);

    ShellState shell;
    StationState station;
    FrequencyPresetStore presetStore;
    // Save, Remove and Import of presets, written on the settings queue.
    StationPresetController presetActions{station, presetStore, [this] { return selectedRadioModel(); }};
    // CAT: connection settings, probe, safety lock, attempts and CAT Studio texts, with their handlers.
    CATWindowController cat;
    // Created by installObjects().
    std::unique_ptr<SerialPortCatalog> serialPorts;
    // The FT8 / FT4 page's mode, cycle and Rx cursor, shared by its recording, live and operating sides.
    DigitalSelection digitalSelection;
    // The recording side of the FT8 / FT4 page: its state and the actions whose work outlives the page.
    DigitalRecordingWorkbench recording{shell, digitalSelection};
    // The Logbook page's state and actions, the one logbook load per window and the drafts and look-ups of
    // the operating pages (prepareLogbookDraft, findDecodedCallInLogbook).
    LogbookWindowController logbook{LocalLogbookStore(), [this] { return selectedRadioModel(); }};
    // Live receive: audio input choice per model, live cycle decoding and its history, with their handlers.
    LiveReceiveController live;
    // The window's one capture object, created by installObjects(); opens nothing until started.
    std::unique_ptr<ReceiveAudioMonitor> receiveAudioMonitor;
    // The timing card's slot clock and its one-time clock check.
    MacClockCheck clockCheck;
    // The input choice both input pickers write, the input list refresh, the clip save and the FT8 / FT4
    // page's appear, tick and leave handlers.
    AudioCardController audioCard{live, clockCheck, [this] { return selectedRadioModel(); }};
    // DX Cluster page fields; its session lives in dxConnection, created by installObjects() and kept
    // across page changes.
    DXClusterPageState dxCluster;
    std::unique_ptr<DXClusterConnection> dxConnection;
    // Firmware Library: the listing's verification, ZIP directory and card image, with their requests.
    FirmwareLibraryController firmware;
    // Network Check: the SSH greeting check of a typed address.
    NetworkCheckController networkCheck;
    // Radio Screen: the stream (created by installObjects()) and the copy/save sentence.
    RadioScreenWindowState radioScreen;
    // The operating panels of the FT8 / FT4 page: reply planning, the followed contact and the CQ hunt.
    DigitalOperatingController operating;

  signals:
    // Window state changed outside a page's own action: the shown page redraws.
    void stateChanged();
    // A window-level entry (a logbook draft or look-up) wants this page shown.
    void showPageRequested(AppPage page);

  private:
    DigitalOperatingLinks operatingLinks();
    void defaultsChanged(const QString& key);

    // Model-change steps, one hook per subsystem, called in this order by handleRadioModelChange().
    void resetFirmwareForModelChange();
    void resetLiveReceiveForModelChange(const QString& newModel);
    void reloadPresetsForModelChange(const QString& newModel);
    void resetNetworkCheckForModelChange();
    void resetCATForModelChange(const QString& newModel);

    UserDefaults& defaults_;
    QString lastModel_;
    bool objectsInstalled_ = false;
    bool presetsChangedDuringWrite_ = false; // the stored presets changed while this window wrote them
};

} // namespace velmo
