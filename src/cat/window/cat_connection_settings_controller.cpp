#include "cat/window/cat_connection_settings_controller.h"

#include "cat/radio_connection_settings_edit.h"
#include "cat/radio_probe.h"

#include <algorithm>

namespace velmo
{

CATConnectionSettingsController::CATConnectionSettingsController(CATWindowState& state,
                                                                 RadioConnectionSettingsStore store,
                                                                 QObject* parent)
    : QObject(parent), state_(state), store_(std::move(store))
{
    connect(&store_.defaults(), &UserDefaults::changed, this, [this](const QString& key) {
        if (key == RadioConnectionSettingsStore::profilesKey)
            storedSettingsChanged();
    });
    connect(&store_.defaults(), &UserDefaults::pendingWriteEnded, this,
            &CATConnectionSettingsController::pendingWriteEnded);
}

void CATConnectionSettingsController::loadSelectedModel()
{
    state_.connectionSettings = store_.load(state_.selectedRadioModel);
    showWrites();
}

void CATConnectionSettingsController::showWrites()
{
    const Edit* latest = (running_ && running_->model == state_.selectedRadioModel) ? &*running_ : nullptr;
    for (const Edit& edit : waiting_) {
        if (edit.model == state_.selectedRadioModel)
            latest = &edit;
    }
    state_.connectionSettingsSaving =
        latest ? std::optional<RadioConnectionSettings>(latest->edited) : std::nullopt;
}

void CATConnectionSettingsController::apply(const RadioConnectionSettings& updated)
{
    const RadioConnectionSettings shown = state_.shownConnectionSettings();
    if (updated == shown)
        return;
    const QString& model = state_.selectedRadioModel;
    // Chosen while an earlier edit waits: one edit from the settings shown before the first of them.
    if (!waiting_.empty() && waiting_.back().model == model)
        waiting_.back().edited = updated;
    else
        waiting_.push_back({model, shown, updated});
    showWrites();
    emit editChosen();
    action_.startOrHold([this] { writeNext(); });
    emit changed();
}

void CATConnectionSettingsController::writeNext()
{
    if (waiting_.empty())
        return;
    const Edit edit = waiting_.front();
    waiting_.erase(waiting_.begin());
    running_ = edit;
    const RadioConnectionSettings inForce = state_.connectionSettings;
    action_.start(
        [store = store_, edit]() mutable { return store.saveChanges(edit.before, edit.edited, edit.model); },
        [this, edit, inForce](const RadioConnectionSettingsStore::Saved& saved) {
            written(edit, inForce, saved);
        });
    if (!waiting_.empty())
        action_.startOrHold([this] { writeNext(); });
}

void CATConnectionSettingsController::written(const Edit& edit, const RadioConnectionSettings& inForce,
                                              const RadioConnectionSettingsStore::Saved& saved)
{
    running_.reset();
    showWrites();
    // After a model change the new model's settings are shown; this write's result is not theirs.
    if (edit.model != state_.selectedRadioModel) {
        storedSettingsChanged();
        emit changed();
        return;
    }
    // A field changed here while it was written (the address, typed) keeps its newer value.
    RadioConnectionSettings taken = saved.settings;
    takeEditedFields(taken, inForce, state_.connectionSettings);
    if (!takeSettings(taken, saved.status))
        emit changed();
}

void CATConnectionSettingsController::storedSettingsChanged()
{
    // This window's own writes (a typed address still pending, an edit being written or waiting) are
    // taken when they end.
    if (addressPending_ || writing())
        return;
    // Another window or process saved the model's settings: show them before anything here saves.
    const RadioConnectionSettings stored = store_.load(state_.selectedRadioModel);
    if (stored == state_.connectionSettings.normalized())
        return;
    takeSettings(stored, std::nullopt);
}

bool CATConnectionSettingsController::takeSettings(const RadioConnectionSettings& updated,
                                                   const UserDefaultsStatus& saved)
{
    if (updated == state_.connectionSettings)
        return false;
    const bool portChanged = updated.portPath != state_.connectionSettings.portPath;
    state_.connectionSettings = updated;
    emit settingsTaken(portChanged, saved);
    return true;
}

void CATConnectionSettingsController::setPortPath(const QString& path)
{
    RadioConnectionSettings updated = state_.shownConnectionSettings();
    updated.portPath = path;
    apply(updated);
}

void CATConnectionSettingsController::setBaudRate(int baud)
{
    RadioConnectionSettings updated = state_.shownConnectionSettings();
    updated.baudRate = baud;
    apply(updated);
}

void CATConnectionSettingsController::setResponseTimeout(int seconds)
{
    RadioConnectionSettings updated = state_.shownConnectionSettings();
    updated.responseTimeoutSeconds = seconds;
    apply(updated);
}

void CATConnectionSettingsController::useSuggestedAddress()
{
    const auto profile = RadioProbeProfile::forModel(state_.selectedRadioModel);
    if (!profile || !profile->suggestedAddress)
        return;
    RadioConnectionSettings updated = state_.shownConnectionSettings();
    updated.addressHex = QString::asprintf("%02X", unsigned(*profile->suggestedAddress));
    apply(updated);
}

void CATConnectionSettingsController::setAddressHex(const QString& text)
{
    // Typed after a choice being written: the page keeps the typed text, and an edit still waiting no
    // longer stores an address of its own.
    const QString& model = state_.selectedRadioModel;
    for (Edit& edit : waiting_) {
        if (edit.model == model)
            edit.before.addressHex = edit.edited.addressHex = text;
    }
    if (running_ && running_->model == model)
        running_->edited.addressHex = text;
    showWrites();

    RadioConnectionSettings updated = state_.connectionSettings;
    updated.addressHex = text;
    if (updated == state_.connectionSettings) {
        emit changed();
        return;
    }
    // Pending at once (the store's change notice it causes is this window's own), written by a worker once
    // typing has paused.
    addressPending_ = true;
    const RadioConnectionSettings shown = store_.saveChangesSoon(state_.connectionSettings, updated, model);
    if (!takeSettings(shown, std::nullopt))
        emit changed();
}

void CATConnectionSettingsController::pendingWriteEnded(const QStringList& names,
                                                        const UserDefaultsStatus& status)
{
    if (!addressPending_ ||
        std::none_of(names.cbegin(), names.cend(), RadioConnectionSettingsStore::isPendingName))
        return;
    addressPending_ = false;
    if (status) {
        // The typed address stays for this run, as an unsaved edit does.
        state_.probeStatus = RadioConnectionSettingsStore::notSavedSentence(*status);
        emit changed();
        return;
    }
    // What another window or process saved meanwhile.
    storedSettingsChanged();
}

} // namespace velmo
