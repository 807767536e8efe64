#include "app/window_model.h"

#include "cat/radio_connection_settings_store.h"
#include "family/orlune_diagnostics.h"
#include "live/capture/audio_input_catalog.h"
#include "live/capture/audio_input_selection_store.h"
#include "support/app_localization.h"
#include "support/version_label.h"
#include "support/window_settings.h"

namespace velmo
{

WindowModel::WindowModel(UserDefaults& defaults, QObject* parent)
    : QObject(parent), presetStore(defaults),
      cat(CATWindowServices{nullptr, RadioConnectionSettingsStore(defaults), CATReadSafetyStore(defaults),
                            [](const QByteArray& record, const QString& channel) {
                                OrluneDiagnostics::shared().appendJSONLines(record, channel);
                            },
                            versionLabel()},
          WindowSettings::selectedRadioModel(defaults)),
      live(LiveReceiveServices{
               AudioInputSelectionStore(defaults),
               [](const LiveDigitalCapturedCycle& cycle, const LiveDigitalDecodedCycle* previous) {
                   return LiveDigitalCycleDecoder::decode(cycle, previous);
               },
               [](const QByteArray& record, const QString& channel) {
                   OrluneDiagnostics::shared().appendJSONLines(record, channel);
               },
               &AudioInputCatalog::discover},
           WindowSettings::selectedRadioModel(defaults)),
      firmware(shell, defaults), operating(shell, defaults, operatingLinks()), defaults_(defaults)
{
    // 1. Model-independent fields start at their initial values (the member initialisers); the status
    //    sentences pass through the formatter, which returns them unchanged without arguments.
    station.presetStatus.text = AppLocalization::message(station.presetStatus.text);
    // 2. The stores are built over the standard user defaults here, as they arrive: connection settings,
    //    CAT read safety, presets, audio input choice, and the logbook over its default file.
    // 3. The starting model comes straight from the defaults.
    lastModel_ = WindowSettings::selectedRadioModel(defaults_);
    // 4.-7. Per-model loads for lastModel_: connection settings, CAT read lock and incident, frequency
    //    presets, audio input choice; each arrives with its store.
    station.frequencyPresets = presetStore.load(lastModel_);
    // The connection settings' one-time migration, on the settings queue, once the file has settled (at once,
    // or as soon as another program's write is done): the window never waits for it, it writes only where
    // legacy keys are to be carried over, and the settings it writes reach the CAT window as any stored
    // change does.
    RadioConnectionSettingsStore::migrateLegacyAtStart(defaults_);

    connect(&defaults_, &UserDefaults::changed, this, &WindowModel::defaultsChanged);
    // Pages that show stored settings say while they are not current (another program rewriting the file).
    connect(&defaults_, &UserDefaults::readingSettledChanged, this, &WindowModel::stateChanged);
    connect(&presetActions, &StationPresetController::changed, this, [this] {
        if (!presetsChangedDuringWrite_ || presetActions.saving())
            return;
        presetsChangedDuringWrite_ = false;
        station.frequencyPresets = presetStore.load(lastModel_);
        emit stateChanged();
    });
    // A probe delivered while another page is shown redraws it (the Station page shows the observation).
    connect(&cat, &CATWindowController::probeDelivered, this, &WindowModel::stateChanged);
    connect(&logbook, &LogbookWindowController::changed, this, &WindowModel::stateChanged);
    connect(&logbook, &LogbookWindowController::logbookPageRequested, this,
            [this] { emit showPageRequested(AppPage::logbook); });
    // Decodes and capture events arrive while any page is shown.
    connect(&live, &LiveReceiveController::changed, this, &WindowModel::stateChanged);
    connect(&operating, &DigitalOperatingController::changed, this, &WindowModel::stateChanged);
}

DigitalOperatingLinks WindowModel::operatingLinks()
{
    DigitalOperatingLinks links;
    links.receiveSource = [this] {
        const DigitalPageState& r = recording.state;
        OperatingReceiveSource source;
        source.liveCycleCapture = receiveAudioMonitor && receiveAudioMonitor->isLiveCycleCapture();
        source.wavChosen = r.wavURL.has_value();
        source.liveReceiveMode = live.state().liveReceiveMode;
        source.liveCycleHistory = &live.state().liveCycleHistory;
        source.waterfallMode = digitalSelection.mode();
        source.scannedCycles = &r.scannedCycles(digitalSelection.mode());
        return source;
    };
    links.setReceiveAudioHz = [this](double hz) { recording.setReceiveAudioHz(hz); };
    links.logbookContacts = [this] { return logbook.state.logbookContacts; };
    links.logbookRead = [this] { return logbook.contactsRead() != StoredRead::notRead; };
    links.prepareLogbookDraft = [this](const QString& call, std::optional<qint64> frequencyHz,
                                       const QString& mode, const QString& source) {
        logbook.prepareLogbookDraft(call, frequencyHz, mode, source);
    };
    links.findInLogbook = [this](const QString& call) { logbook.findDecodedCallInLogbook(call); };
    return links;
}

QString WindowModel::selectedRadioModel() const
{
    return WindowSettings::selectedRadioModel(defaults_);
}

void WindowModel::selectRadioModel(const QString& modelID)
{
    // Every window reads the new model and runs its model change at once; the file is written on the
    // defaults' worker, so the picker never waits on the disk.
    defaults_.setStringSoon(WindowSettings::selectedRadioModelKey, modelID);
}

void WindowModel::defaultsChanged(const QString& key)
{
    if (key == FrequencyPresetStore::key) {
        // While this window's own write runs, the list is taken when it ends, with its sentence: taken now,
        // it would move the focus from a removed preset before the sentence is there to be heard.
        if (presetActions.saving()) {
            presetsChangedDuringWrite_ = true;
            return;
        }
        // Another window or process changed the presets: the list on screen follows the stored one.
        station.frequencyPresets = presetStore.load(lastModel_);
        emit stateChanged();
        return;
    }
    if (key == AudioInputSelectionStore::key(lastModel_)) {
        live.followStoredInputChoice(lastModel_);
        return;
    }
    if (key != WindowSettings::selectedRadioModelKey)
        return;
    const QString model = selectedRadioModel();
    if (model == lastModel_)
        return;
    lastModel_ = model;
    handleRadioModelChange(model);
}

void WindowModel::installObjects()
{
    if (objectsInstalled_)
        return;
    objectsInstalled_ = true;
    serialPorts = std::make_unique<SerialPortCatalog>();
    cat.attachSerialPorts(serialPorts.get());
    // Created once per window, in this order, opening no device or connection: the serial port
    // catalogue (its first scan starts at once, off the window's thread), the receive audio monitor, the
    // radio screen stream and the DX cluster connection.
    receiveAudioMonitor = std::make_unique<ReceiveAudioMonitor>();
    live.attachMonitor(receiveAudioMonitor.get());
    radioScreen.stream = std::make_unique<RadioScreenStream>();
    dxConnection = std::make_unique<DXClusterConnection>();
}

void WindowModel::windowAppeared()
{
    if (serialPorts) {
        // The scan runs off the window's thread; a changed list comes back through portsChanged and runs the
        // handler then. The list known now is checked at once (before the first scan, it is not known yet).
        serialPorts->refresh();
        if (serialPorts->listed())
            cat.handlePortList(serialPorts->ports());
    }
    // 3. The logbook is read once per window: logbookLoaded, then reloadLogbook().
    logbook.windowAppeared();
    emit stateChanged();
}

void WindowModel::timerFired()
{
    shell.now = QDateTime::currentDateTimeUtc();
    cat.setNow(shell.now);
    // The catalogue scans off the window's thread and publishes only a changed list, which runs the port
    // list handler.
    if (serialPorts)
        serialPorts->refresh();
    emit stateChanged();
}

void WindowModel::handleRadioModelChange(const QString& newModel)
{
    resetFirmwareForModelChange();
    resetLiveReceiveForModelChange(newModel);
    reloadPresetsForModelChange(newModel);
    resetNetworkCheckForModelChange();
    resetCATForModelChange(newModel);
    emit stateChanged();
}

void WindowModel::resetFirmwareForModelChange()
{
    firmware.resetForModelChange();
}

void WindowModel::resetLiveReceiveForModelChange(const QString& newModel)
{
    // Stops the monitor and discards the clip, clears the clip save sentence and loads the new model's
    // input choice; the live decode fields stay as they are.
    live.selectModel(newModel);
}

void WindowModel::reloadPresetsForModelChange(const QString& newModel)
{
    station.frequencyPresets = presetStore.load(newModel);
    station.presetStatus = {
        AppLocalization::message(
            QStringLiteral("Showing local presets for %@. Nothing will be sent to the radio."), {newModel}),
        SentenceKind::standing};
}

void WindowModel::resetNetworkCheckForModelChange()
{
    networkCheck.resetForModelChange();
}

void WindowModel::resetCATForModelChange(const QString& newModel)
{
    // Connection settings, CAT Studio preview and trace texts, probe reset, cable confirmation, notes,
    // optional reads, missing-port mark, then the port-list handler.
    cat.selectModel(newModel);
}

} // namespace velmo
