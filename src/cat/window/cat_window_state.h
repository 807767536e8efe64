// The window's CAT fields: connection settings of the selected model, the probe
// state, the safety lock as loaded, the attempt history and the CAT Studio texts.
#pragma once

#include "cat/cat_read_safety_store.h"
#include "cat/operator_radio_notes.h"
#include "cat/probe_cancellation_token.h"
#include "cat/radio_connection_settings.h"
#include "cat/radio_observation.h"
#include "cat/report/probe_attempt_history.h"
#include "cat/studio/cat_studio_state.h"
#include "support/line_sentences.h"
#include "support/window_settings.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

namespace velmo
{

struct CATWindowState {
    QString selectedRadioModel = WindowSettings::defaultRadioModel;
    RadioConnectionSettings connectionSettings;
    // The latest connection-settings choice being written or waiting for an earlier one's write; the page
    // shows it until the last of them ended.
    std::optional<RadioConnectionSettings> connectionSettingsSaving;
    bool probeInProgress = false;
    std::shared_ptr<ProbeCancellationToken> activeProbeCancellation;
    int probeGeneration = 0;
    bool selectedPortMissing = false;
    QString probeStatus = QStringLiteral("No identity probe has been run.");
    std::optional<RadioObservation> observation;
    bool catCableConfirmed = false;
    // CAT reads are held back: a lock is known, or the settings file that may hold one has not settled
    // (catReadLockState says which).
    bool catReadLocked = false;
    CATReadSafetyStore::LockState catReadLockState = CATReadSafetyStore::LockState::unlocked;
    // Why the lock taken in this window could not be written to the settings file; it holds for this run.
    UserDefaultsStatus catReadLockNotSaved;
    std::optional<CATReadIncident> catReadIncident;
    OperatorRadioNotes operatorRadioNotes;
    bool readTRXStatus = false;
    bool readSMeter = false;
    bool readVoltageMeter = false;
    ProbeAttemptHistory attemptHistory;
    // The last report save's sentence (or that a save is still under way, or the lock after a cleared
    // history).
    Sentence reportSaveMessage;
    CATStudioState studio;
    // The window clock, moved on by the window timer; the pages age observations against it.
    QDateTime now = QDateTime::currentDateTimeUtc();

    // The connection settings the page shows: an edit being written, else those in force.
    const RadioConnectionSettings& shownConnectionSettings() const
    {
        return connectionSettingsSaving ? *connectionSettingsSaving : connectionSettings;
    }
};

} // namespace velmo
