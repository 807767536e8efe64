#include "cat/window/cat_connection_settings_controller.h"

#include "cat/radio_connection_settings_edit.h"
#include "cat/radio_probe.h"
#include "support/field_limits.h"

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

CATConnectionSettingsController::Edit CATConnectionSettingsController::QueuedEdit::taken() const
{
    const std::lock_guard guard(lock);
    return edit;
}

template <typename Change> void CATConnectionSettingsController::QueuedEdit::change(Change change)
{
    const std::lock_guard guard(lock);
    change(edit);
}

void CATConnectionSettingsController::showWrites()
{
    std::optional<RadioConnectionSettings> latest;
    for (const std::shared_ptr<QueuedEdit>& queued : queued_) {
        const Edit edit = queued->taken();
        if (edit.model == state_.selectedRadioModel)
            latest = edit.edited;
    }
    state_.connectionSettingsSaving = latest;
}

void CATConnectionSettingsController::apply(const RadioConnectionSettings& updated)
{
    const RadioConnectionSettings shown = state_.shownConnectionSettings();
    if (updated == shown)
        return;
    auto queued = std::make_shared<QueuedEdit>();
    queued->edit = {state_.selectedRadioModel, shown, updated};
    queued->inForce = state_.connectionSettings;
    queued_.push_back(queued);
    showWrites();
    emit editChosen();
    action_.start(
        [store = store_, queued]() mutable {
            const Edit edit = queued->taken();
            return std::pair(edit, store.saveChanges(edit.before, edit.edited, edit.model));
        },
        [this](const std::pair<Edit, RadioConnectionSettingsStore::Saved>& done) {
            written(done.first, done.second);
        });
    emit changed();
}

void CATConnectionSettingsController::written(const Edit& edit,
                                              const RadioConnectionSettingsStore::Saved& saved)
{
    const RadioConnectionSettings inForce = queued_.front()->inForce;
    queued_.pop_front();
    showWrites();
    // After a model change the new model's settings are shown; this write's result is not theirs.
    if (edit.model != state_.selectedRadioModel) {
        storedSettingsChanged();
        emit changed();
    } else {
        // A field changed here while it was written (the address, typed) keeps its newer value.
        RadioConnectionSettings taken = saved.settings;
        takeEditedFields(taken, inForce, state_.connectionSettings);
        if (!takeSettings(taken, saved.status))
            emit changed();
    }
    // The next write's "changed here meanwhile" is counted from now.
    if (!queued_.empty())
        queued_.front()->inForce = state_.connectionSettings;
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

StoredText::Fault CATConnectionSettingsController::setAddressHex(const QString& text)
{
    // Judged before any edit, waiting or pending, takes it.
    if (const StoredText::Fault fault = StoredText::fault(text, FieldLimits::civAddress);
        fault != StoredText::Fault::none) {
        emit changed();
        return fault;
    }
    // Typed after a choice being written: the page keeps the typed text, and an edit still waiting no
    // longer stores an address of its own.
    const QString& model = state_.selectedRadioModel;
    for (const std::shared_ptr<QueuedEdit>& queued : queued_) {
        queued->change([&](Edit& edit) {
            if (edit.model == model)
                edit.before.addressHex = edit.edited.addressHex = text;
        });
    }
    showWrites();

    RadioConnectionSettings updated = state_.connectionSettings;
    updated.addressHex = text;
    if (updated == state_.connectionSettings) {
        emit changed();
        return StoredText::Fault::none;
    }
    // Pending at once (the store's change notice it causes is this window's own), written by a worker once
    // typing has paused.
    addressPending_ = true;
    const RadioConnectionSettings shown = store_.saveChangesSoon(state_.connectionSettings, updated, model);
    if (!takeSettings(shown, std::nullopt))
        emit changed();
    return StoredText::Fault::none;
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
