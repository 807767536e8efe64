// The CAT Connection page's settings of the selected model: port, speed and timeout pickers and the
// suggested address, each written as a settings action, and the radio address, stored as it is typed.
#pragma once

#include "cat/radio_connection_settings_store.h"
#include "cat/window/cat_window_state.h"
#include "support/settings_action.h"
#include "support/stored_text.h"

#include <QObject>

#include <deque>
#include <memory>
#include <mutex>

namespace velmo
{

// Shares the window controller's state. Every choice is queued for writing at once, behind those before it,
// so the later choice is the one kept and a quit waits for them all; the page shows the latest meanwhile
// (CATWindowState::connectionSettingsSaving). What an edit changes beyond the settings (the probe, the
// cable confirmation, the port watch) is the window controller's, told through the signals.
class CATConnectionSettingsController : public QObject
{
    Q_OBJECT
  public:
    // `state` belongs to the window's CAT controller and outlives this object.
    CATConnectionSettingsController(CATWindowState& state, RadioConnectionSettingsStore store,
                                    QObject* parent = nullptr);

    // The stored settings of state.selectedRadioModel, at the start and after a model change.
    void loadSelectedModel();

    // Only the fields in which `updated` differs from the settings shown are stored, over what is stored
    // now; the window takes the result when the write ended.
    void apply(const RadioConnectionSettings& updated);
    void setPortPath(const QString& path);
    void setBaudRate(int baud);
    void setResponseTimeout(int seconds);
    void useSuggestedAddress();
    // Stored as it is typed: this process reads it at once, a worker writes it once typing has paused.
    // A text that breaks the one rule of a stored text is neither kept nor stored: its fault is answered.
    StoredText::Fault setAddressHex(const QString& text);

    // An edit is being written or waits for one (of any model).
    bool writing() const { return !queued_.empty(); }

  signals:
    void changed();
    // An edit was chosen: a probe of the settings in force stops now.
    void editChosen();
    // The selected model's settings in force are new (`portChanged`: for another port); `notSaved` says why
    // they could not be stored, when they could not.
    void settingsTaken(bool portChanged, const velmo::UserDefaultsStatus& notSaved);

  private:
    struct Edit {
        QString model;
        RadioConnectionSettings before; // the settings shown when it was chosen
        RadioConnectionSettings edited;
    };
    // A choice on the queue. Its write takes the edit as it starts (an address typed meanwhile is left out
    // of it), so the edit is shared with the queue's thread under a lock.
    struct QueuedEdit {
        Edit taken() const;
        template <typename Change> void change(Change change);
        mutable std::mutex lock;
        Edit edit;
        // The settings in force when the write before it ended (when it was chosen, for the first).
        RadioConnectionSettings inForce;
    };
    void written(const Edit& edit, const RadioConnectionSettingsStore::Saved& saved);
    // The latest edit of the selected model, running or waiting, is what the page shows.
    void showWrites();
    // Another window or process changed the stored settings.
    void storedSettingsChanged();
    void pendingWriteEnded(const QStringList& names, const UserDefaultsStatus& status);
    // False when `updated` was already in force.
    bool takeSettings(const RadioConnectionSettings& updated, const UserDefaultsStatus& saved);

    CATWindowState& state_;
    RadioConnectionSettingsStore store_;
    SettingsAction action_{this};
    std::deque<std::shared_ptr<QueuedEdit>> queued_; // in the order chosen, the one being written first
    bool addressPending_ = false;                    // a typed address not yet written
};

} // namespace velmo
