/*
 * Drives the CAT window. It holds the shared CATWindowState with the connection and reports
 * sub-controllers, follows the read lock in the safety store and the serial-port catalogue, and
 * runs each identity or status probe in the background. runProbe starts a probe only when every
 * guard passes, and it carries a ProbeRequest snapshot taken on the main thread. The result comes
 * back through deliver, which always records the attempt but shows it only if nothing has changed
 * since. probeGeneration marks currency: resetProbe, an edit choice and each new probe bump it.
 * Steps that may clear the cable confirmation capture its old value first and end in finish(),
 * which explains the removal when the connection page is shown and then emits changed().
 */
#include "cat/window/cat_window_controller.h"

#include "cat/cat_hardware_safety_policy.h"
#include "cat/report/probe_diagnostic.h"
#include "support/background.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace velmo
{

namespace
{

// The status after any reset: the settings in force have not been probed yet.
const QString resetSentence = QStringLiteral("No identity probe has been run with these settings.");
const QString readsLockedSentence = QStringLiteral(
    "CAT reads locked after unexpected TX/CW. Inspect the radio and cable before any further test.");
const QString cableRemovedSentence =
    QStringLiteral("CAT cable confirmation removed. Any active read is stopping.");
// The cap on trace events stored per probe; any later event only sets truncated.
constexpr size_t maximumTraceEvents = 64;
const QString unknownLockDetail =
    QStringLiteral("the CAT read lock could not be read from the settings file, so nothing was sent.");

// Monotonic seconds from steady_clock, used only for the difference that gives a probe's duration,
// so wall-clock changes do not affect it.
double uptimeSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// Everything a probe and its report need, taken on the main thread at the start.
struct CATWindowController::ProbeRequest {
    RadioConnectionSettings settings;
    // Set only after parseAddress succeeded on the address text.
    std::uint8_t address = 0;
    QString model;
    RadioProbeProfile profile;
    bool includeStatus = false;
    RadioProbeReads reads;
    QStringList optionalReads;
    QString version;
    OperatorRadioNotes operatorNotes;
    std::optional<QString> portSummary;
    // Shared with state_.activeProbeCancellation, so a stop, a reset or the destructor can cancel
    // the worker's run.
    std::shared_ptr<ProbeCancellationToken> token;
    QDateTime startedAt;
    // Subtracted from uptimeSeconds() on the worker to give the duration.
    double startUptime = 0;
    // The probeGeneration this probe took; deliver compares it with the current one to decide
    // whether the result is still shown.
    int generation = 0;
};

struct CATWindowController::ProbeOutcome {
    // Left untouched when the stored lock was locked; deliver then looks only at storedLock.
    RadioProbeOutcome result;
    QDateTime completedAt;
    double durationSeconds = 0;
    std::vector<ProbeTraceEvent> events;
    // Set once an event arrived after maximumTraceEvents were already kept.
    bool truncated = false;
    // The lock as stored when the probe was about to begin; anything but unlocked sent nothing.
    CATReadSafetyStore::StoredLock storedLock = CATReadSafetyStore::StoredLock::unlocked;
};

CATWindowController::CATWindowController(CATWindowServices services, const QString& selectedModel,
                                         QObject* parent)
    : QObject(parent), services_(std::move(services))
{
    // Set before loadSelectedModel, which reads state_.selectedRadioModel.
    state_.selectedRadioModel = selectedModel;
    connection.loadSelectedModel();
    // The lock and incident are read once here; later changes arrive through lockChanged.
    setLockState(services_.safetyStore.lockState());
    state_.catReadIncident = services_.safetyStore.incident();
    // Without a catalogue ports() is empty, so no port counts as listed and the probe buttons stay
    // disabled.
    if (services_.serialPorts)
        attachSerialPorts(services_.serialPorts);
    connect(&reports, &CATReportsController::changed, this, &CATWindowController::changed);
    connect(&connection, &CATConnectionSettingsController::changed, this, &CATWindowController::changed);
    connect(&connection, &CATConnectionSettingsController::editChosen, this, [this] {
        // A probe of the old settings stops and its result is dropped now; the reset's sentence comes when
        // the new settings are taken.
        if (state_.activeProbeCancellation)
            state_.activeProbeCancellation->cancel();
        ++state_.probeGeneration;
        state_.observation.reset();
    });
    connect(&connection, &CATConnectionSettingsController::settingsTaken, this,
            &CATWindowController::connectionSettingsTaken);
    // A change to either key re-reads both the lock and the incident.
    connect(&services_.safetyStore.defaults(), &UserDefaults::changed, this, [this](const QString& key) {
        if (key == CATReadSafetyStore::lockKey || key == CATReadSafetyStore::incidentKey)
            lockChanged();
    });
    // A lock shown for a reading not yet believed goes once the believed one holds none.
    connect(&services_.safetyStore.defaults(), &UserDefaults::readingSettledChanged, this,
            &CATWindowController::lockChanged);
}

void CATWindowController::connectionSettingsTaken(bool portChanged, const UserDefaultsStatus& notSaved)
{
    // The confirmation is captured before anything can clear it, so finish can tell that it was
    // removed.
    const bool cable = state_.catCableConfirmed;
    CATStudio::connectionSettingsChanged(state_.studio);
    resetProbe();
    // Placed after resetProbe so that a failed save replaces the reset sentence rather than being
    // overwritten by it.
    if (notSaved)
        state_.probeStatus = RadioConnectionSettingsStore::notSavedSentence(*notSaved);
    // A new port invalidates the cable confirmation and the old path's missing flag; checkPortList
    // then judges the new path.
    if (portChanged) {
        state_.catCableConfirmed = false;
        state_.selectedPortMissing = false;
        checkPortList();
    }
    finish(cable);
}

QString CATWindowController::lockedSentence() const
{
    // When the lock could not be saved, the reason for that is shown instead of the plain lock
    // sentence.
    return state_.catReadLockNotSaved ? CATReadSafetyStore::notSavedSentence(*state_.catReadLockNotSaved)
                                      : readsLockedSentence;
}

QString CATWindowController::heldBackSentence() const
{
    // Locked, or an unexpected transmit already in the history, gives the lock sentence; every
    // other held-back state gets the store's own sentence.
    if (state_.catReadLockState == CATReadSafetyStore::LockState::locked ||
        state_.attemptHistory.hasUnexpectedTransmit())
        return lockedSentence();
    return CATReadSafetyStore::heldBackSentence(state_.catReadLockState);
}

void CATWindowController::setLockState(CATReadSafetyStore::LockState lockState)
{
    state_.catReadLockState = lockState;
    // Any state other than unlocked counts as locked here.
    state_.catReadLocked = lockState != CATReadSafetyStore::LockState::unlocked;
}

bool CATWindowController::readsLocked() const
{
    // Asked of the store on each call, not taken from state_.catReadLocked.
    return services_.safetyStore.isLocked();
}

void CATWindowController::lockChanged()
{
    // The old flag and the old state are both kept, to tell a new lock apart from a changed cause
    // of an existing one.
    const bool wasLocked = state_.catReadLocked;
    const CATReadSafetyStore::LockState before = state_.catReadLockState;
    setLockState(services_.safetyStore.lockState());
    state_.catReadIncident = services_.safetyStore.incident();
    // Newly locked: the cable confirmation is cleared, any probe is cancelled, and the held-back
    // reason replaces the reset sentence.
    if (state_.catReadLocked && !wasLocked) {
        const bool cable = state_.catCableConfirmed;
        state_.catCableConfirmed = false;
        resetProbe();
        state_.probeStatus = heldBackSentence();
        finish(cable);
        return;
    }
    // Held back still, for another cause: a file that settled holding a lock, or a lock known at last.
    if (state_.catReadLocked && before != state_.catReadLockState)
        state_.probeStatus = heldBackSentence();
    // Unlocking puts the status back to the plain reset sentence.
    if (wasLocked && !state_.catReadLocked)
        resetProbe();
    emit changed();
}

void CATWindowController::attachSerialPorts(SerialPortCatalog* catalog)
{
    services_.serialPorts = catalog;
    // Each new list goes through handlePortList together with the catalogue's current ports.
    connect(catalog, &SerialPortCatalog::portsChanged, this, [this] { handlePortList(ports()); });
    // A scan arrives after the timer's redraw: new details alone redraw the pages that show them.
    connect(catalog, &SerialPortCatalog::metadataChanged, this, &CATWindowController::changed);
}

QStringList CATWindowController::ports() const
{
    return services_.serialPorts ? services_.serialPorts->ports() : QStringList();
}

void CATWindowController::checkPortList()
{
    // Before the catalogue's first scan arrives the list is not known (not empty): its delivery checks it.
    if (services_.serialPorts && !services_.serialPorts->listed())
        return;
    handlePortList(ports());
}

bool CATWindowController::portListed(const QString& path) const
{
    return ports().contains(path);
}

void CATWindowController::finish(bool cableWasConfirmed)
{
    // Runs only when the connection page is shown and the confirmation was just removed; with the
    // page hidden, a removal adds no sentence.
    if (connectionPageShown_ && cableWasConfirmed && !state_.catCableConfirmed) {
        resetProbe();
        // A lock or a recorded unexpected transmit outranks the cable message, so the status gives
        // the held-back reason.
        state_.probeStatus = (state_.catReadLocked || state_.attemptHistory.hasUnexpectedTransmit())
                                 ? heldBackSentence()
                                 : cableRemovedSentence;
    }
    emit changed();
}

CATWindowController::~CATWindowController()
{
    // A probe still running is told to stop when this controller goes.
    if (state_.activeProbeCancellation)
        state_.activeProbeCancellation->cancel();
}

void CATWindowController::resetProbe()
{
    if (state_.activeProbeCancellation)
        state_.activeProbeCancellation->cancel();
    // Bumping the generation marks any running probe's result as stale for deliver.
    ++state_.probeGeneration;
    state_.observation.reset();
    state_.probeStatus = resetSentence;
}

void CATWindowController::handlePortList(const QStringList& ports)
{
    const bool cable = state_.catCableConfirmed;
    const QString& path = state_.connectionSettings.portPath;
    // With no port chosen nothing can be missing, so only the cable check in finish applies.
    if (path.isEmpty()) {
        state_.selectedPortMissing = false;
        finish(cable);
        return;
    }
    const bool listed = ports.contains(path);
    // Back after vanishing: only the sentence changes here, because the confirmation was already
    // cleared when the port went.
    if (listed && state_.selectedPortMissing)
        state_.probeStatus =
            QStringLiteral("The selected serial port reappeared. Confirm the cable before probing again.");
    // Only the first list without the port resets; later lists that still lack it change nothing.
    if (!listed && !state_.selectedPortMissing) {
        resetProbe();
        state_.catCableConfirmed = false;
        state_.probeStatus =
            QStringLiteral("The selected serial port disappeared. Reconnect the cable and choose an "
                           "available port before probing again.");
    }
    // Example: with path COM3 and list [COM1], the first call resets and marks the port missing; a
    // later [COM1, COM3] reports the reappearance and clears the flag.
    state_.selectedPortMissing = !listed;
    finish(cable);
}

StatusReadReadiness CATWindowController::statusReadReadiness() const
{
    return state_.attemptHistory.statusReadReadiness(state_.selectedRadioModel, state_.connectionSettings);
}

std::optional<RadioObservation> CATWindowController::currentObservation() const
{
    // A stored observation is shown only while it matches the selected model and settings; after
    // an edit it is hidden, not cleared.
    if (state_.observation &&
        state_.observation->belongsTo(state_.selectedRadioModel, state_.connectionSettings))
        return state_.observation;
    return std::nullopt;
}

void CATWindowController::setConnectionPageShown(bool shown)
{
    connectionPageShown_ = shown;
}

void CATWindowController::setCableConfirmed(bool confirmed)
{
    // When nothing changes, no signal is sent.
    if (confirmed == state_.catCableConfirmed)
        return;
    const bool cable = state_.catCableConfirmed;
    state_.catCableConfirmed = confirmed;
    finish(cable);
}

void CATWindowController::setReadTRXStatus(bool on)
{
    state_.readTRXStatus = on;
    // Toggling an optional read invalidates the last probe, because the reads would differ.
    resetProbe();
    emit changed();
}

void CATWindowController::setReadSMeter(bool on)
{
    state_.readSMeter = on;
    resetProbe();
    emit changed();
}

void CATWindowController::setReadVoltageMeter(bool on)
{
    state_.readVoltageMeter = on;
    resetProbe();
    emit changed();
}

void CATWindowController::setOperatorRadioNotes(const OperatorRadioNotes& notes)
{
    state_.operatorRadioNotes = notes;
    emit changed();
}

void CATWindowController::refreshPorts()
{
    // A changed list comes back through portsChanged and the port watch.
    if (services_.serialPorts)
        services_.serialPorts->refresh();
}

void CATWindowController::stopProbe()
{
    // This only asks the running probe to stop; probeInProgress stays set until deliver runs.
    if (state_.activeProbeCancellation)
        state_.activeProbeCancellation->cancel();
    state_.probeStatus = QStringLiteral("Stopping CAT read and closing the port\u2026");
    emit changed();
}

bool CATWindowController::probeButtonsEnabled() const
{
    // The same guards runProbe checks apart from status readiness, so an enabled button means a
    // press would start a probe.
    return !readsLocked() && !state_.connectionSettingsSaving &&
           !CATHardwareSafetyPolicy::liveReadBlocked(state_.selectedRadioModel) && !state_.probeInProgress &&
           state_.catCableConfirmed && RadioProbe::parseAddress(state_.connectionSettings.addressHex) &&
           portListed(state_.connectionSettings.portPath);
}

bool CATWindowController::statusReadEnabled() const
{
    return probeButtonsEnabled() && canRead(statusReadReadiness());
}

void CATWindowController::runProbe(const RadioProbeProfile& profile, bool includeStatus)
{
    // The lock as stored right now, before any port is opened: another process may have taken it.
    if (readsLocked()) {
        if (!state_.catReadLocked)
            lockChanged();
        return;
    }
    const auto address = RadioProbe::parseAddress(state_.connectionSettings.addressHex);
    if (!address || !portListed(state_.connectionSettings.portPath) || !state_.catCableConfirmed ||
        CATHardwareSafetyPolicy::liveReadBlocked(state_.selectedRadioModel) || state_.probeInProgress ||
        state_.connectionSettingsSaving || (includeStatus && !canRead(statusReadReadiness())))
        return;

    ProbeRequest request;
    request.settings = state_.connectionSettings;
    request.address = *address;
    request.model = state_.selectedRadioModel;
    request.profile = profile;
    request.includeStatus = includeStatus;
    request.reads.includeStatus = includeStatus;
    // Optional reads apply only to a status read; an identity probe sends none of them, even when
    // they are toggled on.
    request.reads.includeTRXStatus = includeStatus && state_.readTRXStatus;
    request.reads.includeSMeter = includeStatus && state_.readSMeter;
    request.reads.includeVoltageMeter = includeStatus && state_.readVoltageMeter;
    // optionalReads names the chosen reads for the report, always in this order.
    if (request.reads.includeTRXStatus)
        request.optionalReads << QStringLiteral("T/RX status");
    if (request.reads.includeSMeter)
        request.optionalReads << QStringLiteral("S-meter");
    if (request.reads.includeVoltageMeter)
        request.optionalReads << QStringLiteral("voltage meter");
    request.version = services_.versionLabel;
    request.operatorNotes = state_.operatorRadioNotes.normalized();
    const auto& metadata = services_.serialPorts->metadataByPath();
    // A port with no catalogue metadata leaves portSummary empty.
    if (const auto found = metadata.find(request.settings.portPath); found != metadata.end())
        request.portSummary = found->summary();
    request.token = std::make_shared<ProbeCancellationToken>();
    request.startedAt = QDateTime::currentDateTimeUtc();
    request.startUptime = uptimeSeconds();
    // Pre-increment: this probe holds the new generation, and anything that bumps it later marks
    // this result stale.
    request.generation = ++state_.probeGeneration;

    // Set before the worker starts, so the buttons disable at once and stopProbe can reach the
    // token.
    state_.probeInProgress = true;
    state_.activeProbeCancellation = request.token;
    state_.observation.reset();
    state_.probeStatus =
        includeStatus ? QStringLiteral("Checking CI-V identity, then reading frequency, mode and optional "
                                       "status\u2026")
                      : QStringLiteral("Checking CI-V identity only\u2026");
    emit changed();

    runInBackground(
        this,
        [request, safety = services_.safetyStore] {
            ProbeOutcome outcome;
            // Before the first byte, the lock from the file as stored now (another process may have taken it,
            // or be rewriting the file); not on the window's thread, since it may wait for the file.
            outcome.storedLock = safety.lockAsStoredNow();
            // Locked: it returns with nothing sent, and deliver records no attempt for it.
            if (outcome.storedLock == CATReadSafetyStore::StoredLock::locked)
                return outcome;
            // An unknown lock is treated as a failed open, so it is still recorded as an attempt,
            // with unknownLockDetail as the reason.
            if (outcome.storedLock == CATReadSafetyStore::StoredLock::unknown) {
                outcome.result = RadioProbeError::openFailed(unknownLockDetail);
                outcome.completedAt = QDateTime::currentDateTimeUtc();
                return outcome;
            }
            // Filled only by this probe's callback on this thread, read after run returns.
            auto trace = [&outcome](const ProbeTraceEvent& event) {
                // Example: with the cap at 64, the 65th and every later event are dropped and
                // truncated is set.
                if (outcome.events.size() < maximumTraceEvents)
                    outcome.events.push_back(event);
                else
                    outcome.truncated = true;
            };
            outcome.result = RadioProbe::run(
                request.settings.portPath, request.settings.baudRate, request.address, request.profile,
                request.reads, double(request.settings.responseTimeoutSeconds), request.token.get(), trace);
            outcome.completedAt = QDateTime::currentDateTimeUtc();
            const double elapsed = uptimeSeconds() - request.startUptime;
            // A NaN or negative span is reported as zero seconds.
            outcome.durationSeconds = (std::isnan(elapsed) || elapsed < 0) ? 0.0 : elapsed;
            return outcome;
        },
        [this, request](ProbeOutcome outcome) { deliver(request, outcome); });
}

void CATWindowController::deliver(const ProbeRequest& request, const ProbeOutcome& outcome)
{
    // Cleared first on every path, so the buttons re-enable whether or not the result is used.
    state_.probeInProgress = false;
    state_.activeProbeCancellation.reset();
    if (outcome.storedLock == CATReadSafetyStore::StoredLock::locked) {
        // Refused as the guard refuses: nothing was sent, so there is no attempt.
        if (state_.catReadLockState != CATReadSafetyStore::LockState::locked) {
            lockChanged();
        } else {
            state_.probeStatus = lockedSentence();
            emit changed();
        }
        // probeDelivered fires on every path, even when no attempt was recorded.
        emit probeDelivered();
        return;
    }

    // Cancellation outranks whatever the probe returned: even a full reply is reported as
    // cancelled and is not kept.
    const bool cancelled = request.token->isCancelled();
    const auto* result = std::get_if<RadioProbeResult>(&outcome.result);
    const auto* error = std::get_if<RadioProbeError>(&outcome.result);
    QString sentence;
    if (cancelled)
        sentence = RadioProbeError::of(RadioProbeError::Kind::cancelled).errorDescription();
    else if (error)
        sentence = error->errorDescription();
    else
        sentence = result->summary();
    const std::optional<RadioProbeResult> kept =
        (!cancelled && result) ? std::optional<RadioProbeResult>(*result) : std::nullopt;

    ProbeReportInput input;
    input.version = request.version;
    input.startedAt = request.startedAt;
    input.selectedModel = request.model;
    input.port = request.settings.portPath;
    input.address = request.address;
    input.baud = request.settings.baudRate;
    input.responseTimeoutSeconds = request.settings.responseTimeoutSeconds;
    input.includeStatus = request.includeStatus;
    input.optionalReads = request.optionalReads;
    input.completedAt = outcome.completedAt;
    input.durationSeconds = outcome.durationSeconds;
    input.portSummary = request.portSummary;
    input.operatorNotes = request.operatorNotes;
    input.outcome = sentence;
    input.events = outcome.events;
    input.truncated = outcome.truncated;
    // Every delivered probe is recorded, current or stale; only showing it depends on the currency
    // check below.
    reports.recordAttempt(input, request.settings, kept);

    // Current means the generation is unchanged, the port is still listed, and the model and
    // settings equal the request's.
    const bool current =
        state_.probeGeneration == request.generation && portListed(request.settings.portPath) &&
        state_.connectionSettings.portPath == request.settings.portPath &&
        state_.selectedRadioModel == request.model && state_.connectionSettings == request.settings;
    if (current) {
        // A failure or cancellation shows its sentence, and the observation stays cleared as it
        // was when the probe started.
        if (!kept) {
            state_.probeStatus = sentence;
        } else if (auto observation =
                       RadioObservation::make(request.model, request.settings, *kept, outcome.completedAt)) {
            state_.observation = observation;
            state_.probeStatus = sentence;
        } else {
            state_.probeStatus =
                QStringLiteral("The reply could not be associated with the current radio and CAT "
                               "settings.");
        }
    }
    emit changed();
    emit probeDelivered();
}

void CATWindowController::setPTTObservation(const QUuid& attemptID, OperatorPTTObservation observation)
{
    const bool cable = state_.catCableConfirmed;
    // The observation is recorded on the attempt first; only unexpectedTransmit also locks reads.
    state_.attemptHistory.setPTTObservation(observation, attemptID, QDateTime::currentDateTimeUtc());
    if (observation == OperatorPTTObservation::unexpectedTransmit) {
        // The lock holds from this moment, here and (told through the defaults) in every other window of
        // the process; the settings file follows.
        setLockState(CATReadSafetyStore::LockState::locked);
        services_.safetyStore.holdLockForThisRun();
        state_.catCableConfirmed = false;
        resetProbe();
        if (const ProbeAttempt* attempt = state_.attemptHistory.find(attemptID)) {
            // The file write runs as a settings action with the attempt's model, port and
            // observation time, and lockWritten receives its status.
            lockWrite_.start(
                [store = services_.safetyStore, model = attempt->model, port = attempt->port,
                 at = attempt->observationRecordedAt.value_or(QDateTime::currentDateTimeUtc())]() mutable {
                    return store.recordUnexpectedTransmit(model, port, at);
                },
                [this](const UserDefaultsStatus& saved) { lockWritten(saved); });
        } else {
            // With no such attempt the lock still holds for this run, but nothing is written to
            // the file.
            state_.probeStatus = lockedSentence();
        }
    }
    finish(cable);
}

void CATWindowController::lockWritten(const UserDefaultsStatus& saved)
{
    state_.catReadIncident = services_.safetyStore.incident();
    // The latest write tells whether the lock will hold after a restart.
    state_.catReadLockNotSaved = saved;
    state_.probeStatus = lockedSentence();
    emit changed();
}

void CATWindowController::studioChanged()
{
    emit changed();
}

void CATWindowController::selectModel(const QString& model)
{
    const bool cable = state_.catCableConfirmed;
    // The model is set before loadSelectedModel, which reads it; the reset and the cleared options
    // below then apply to the new model.
    state_.selectedRadioModel = model;
    connection.loadSelectedModel();
    CATStudio::modelChanged(state_.studio);
    resetProbe();
    state_.catCableConfirmed = false;
    // Per-model choices go back to their defaults: the notes, the optional reads and the
    // missing-port flag.
    state_.operatorRadioNotes = OperatorRadioNotes();
    state_.readTRXStatus = false;
    state_.readSMeter = false;
    state_.readVoltageMeter = false;
    state_.selectedPortMissing = false;
    // Judges the new model's port against the current list.
    checkPortList();
    finish(cable);
}

void CATWindowController::setNow(const QDateTime& now)
{
    // Stores the time and redraws; nothing in this controller compares it.
    state_.now = now;
    emit changed();
}

} // namespace velmo
