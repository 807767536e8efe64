/*
 * Tests drive a CATWindowController against a simulated CI-V radio and a throwaway settings file,
 * covering identity and status probes, refused starts, deliveries that arrive after the settings
 * changed, the lasting read lock after an unexpected transmit, and how connection edits are
 * written and merged across windows and processes. The fixture opens a window whose telemetry
 * lands in `records`. startRadio runs the simulator, and prepareProbe lists its port, stores it
 * and confirms the cable. runProbe hands the exchange to background work whose result comes back
 * through probeDelivered, which waitForDelivery waits on. writesEnded waits out queued settings
 * and lock writes, and many steps need it before they check anything.
 */
#include "cat/report/civ_transcript.h"
#include "cat/telemetry/telemetry_readings.h"
#include "cat_window_fixture.h"
#include "common/settings_writer.h"
#include "common/wait_until.h"
#include "support/background_work.h"
#include "support/json_reading.h"
#include "support/settings_file_lock.h"
#include "support/settings_file_reading.h"
#include "support/settings_writes.h"

#include <QFile>
#include <QJsonObject>

namespace velmo::test
{
namespace
{

// Status the window shows once a change makes the last probe's result stale, as the model,
// timeout, address and optional-read cases below expect.
const QString kResetSentence = "No identity probe has been run with these settings.";
// Status every window shows once reads are locked, whether the lock came from this window, another
// window or another process.
const QString kLockedSentence =
    "CAT reads locked after unexpected TX/CW. Inspect the radio and cable before any further test.";
// Outcome stored for any attempt delivered after a change or a stop, and also the window's status
// after stopProbe.
const QString kCancelled = "CAT read stopped. The serial port was closed.";

using CATProbe = CATWindowFixture;

// A plain identity run: status while running, then the summary, a single history entry with its
// text report, and a single telemetry record.
TEST_F(CATProbe, IdentifiesTheSimulatedRadioAndRecordsTheAttempt)
{
    startRadio();
    prepareProbe();
    window->setOperatorRadioNotes({"G90 front panel", "", ""});
    // False asks for identity only, which the in-progress status states; the status-read test
    // passes true.
    window->runProbe(*RadioProbeProfile::forModel("G90"), false);
    EXPECT_TRUE(window->state().probeInProgress);
    EXPECT_EQ(window->state().probeStatus, QString::fromUtf8("Checking CI-V identity only…"));
    // runProbe returns while the worker still talks to the radio, so the outcome only shows after
    // probeDelivered.
    ASSERT_TRUE(waitForDelivery());

    const CATWindowState& state = window->state();
    const QString summary = "CI-V ID 0x0090 matches the G90 profile. Physical model and firmware still need "
                            "operator confirmation.";
    EXPECT_FALSE(state.probeInProgress);
    // The cancellation token is dropped once the delivery is handled, so Stop has nothing left to
    // cancel.
    EXPECT_EQ(state.activeProbeCancellation, nullptr);
    EXPECT_EQ(state.probeStatus, summary);
    ASSERT_TRUE(window->currentObservation().has_value());
    EXPECT_EQ(window->currentObservation()->result().radioID, 0x0090);

    ASSERT_EQ(state.attemptHistory.attempts().size(), 1u);
    const ProbeAttempt& attempt = state.attemptHistory.attempts().front();
    EXPECT_EQ(attempt.action, "Identify radio");
    EXPECT_EQ(attempt.outcome, summary);
    EXPECT_EQ(attempt.port, radio->portPath());
    EXPECT_EQ(attempt.settings, state.connectionSettings);
    // The report is plain text. Its first line carries the version string the fixture passes in
    // its services.
    const QStringList lines = attempt.report.split(u'\n');
    EXPECT_EQ(lines.at(0), "Velmo Varovoz vTest");
    EXPECT_TRUE(lines.contains("Printed model: G90 front panel"));
    EXPECT_TRUE(lines.contains("Optional reads requested: Not applicable"));
    // The exact frames sent and received are copied into the report, so any change to the query
    // bytes fails here.
    EXPECT_TRUE(lines.contains("Sent CI-V: FE FE 88 E0 1D 19 FD"));
    EXPECT_TRUE(lines.contains("Received CI-V: FE FE E0 88 1D 19 00 90 FD"));

    // Each attempt yields exactly one record, and it goes to the "cat" channel.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].channel, "cat");
    const QJsonObject& record = records[0].object;
    // QJsonObject keeps its keys sorted, so this equality fixes the whole key set and allows no
    // extra field.
    EXPECT_EQ(record.keys(), (QStringList{"detail", "event", "message", "radioModel", "timestampUTC"}));
    EXPECT_EQ(record["event"].toString(), "cat-attempt-completed");
    EXPECT_EQ(record["radioModel"].toString(), "G90");
    EXPECT_EQ(record["message"].toString(), summary);
    EXPECT_EQ(record["detail"].toString(), attempt.report);
    // Timestamps are written in UTC with the Z suffix.
    EXPECT_TRUE(record["timestampUTC"].toString().endsWith("Z"));
}

// A status read with T/RX and S-meter requested: its reply feeds the summary, the report and the
// telemetry readings.
TEST_F(CATProbe, StatusReadFeedsTheTelemetryReadings)
{
    startRadio();
    prepareProbe();
    window->setReadTRXStatus(true);
    window->setReadSMeter(true);
    window->runProbe(*RadioProbeProfile::forModel("G90"), true);
    ASSERT_TRUE(waitForDelivery());

    EXPECT_EQ(window->state().probeStatus,
              QString::fromUtf8("CI-V ID 0x0090 matches the G90 profile. 14074000 Hz · "
                                "USB. Physical model and firmware still need operator "
                                "confirmation."));
    const ProbeAttempt& attempt = window->state().attemptHistory.attempts().front();
    EXPECT_EQ(attempt.action, "Read radio status");
    // Requested reads are listed by name in the report, in place of the "Not applicable" an
    // identity run writes.
    EXPECT_TRUE(attempt.report.contains("\nOptional reads requested: T/RX status, S-meter\n"));
    // Fixes how many transcript entries the inspector parses from this report, so any added or
    // dropped exchange changes the count.
    EXPECT_EQ(CIVTranscriptInspector::analyze(attempt.report).entries.size(), 10u);

    // The three flags pick which readings are built; with the last one false the voltage meter
    // shows "Not requested".
    const auto readings =
        TelemetryReadings::make(window->currentObservation(), true, true, false, window->state().now);
    EXPECT_TRUE(readings.snapshotLine.startsWith("Snapshot completed "));
    EXPECT_EQ(readings.trx,
              (TelemetryReading{"RX", "One-shot CI-V reply 0x00 \u00B7 cable PTT wiring is separate"}));
    EXPECT_EQ(readings.sMeter.value, "120");
    EXPECT_EQ(readings.voltageMeter.value, "Not requested");
}

// Each case sets up one reason the window refuses to probe. A refused start must leave generation
// and status as they were, keep the buttons off and record nothing.
TEST_F(CATProbe, RefusedStartsChangeNothingAndRecordNothing)
{
    startRadio();
    struct Case {
        const char* name;
        std::function<void(CATWindowFixture&)> arrange;
    };
    const std::vector<Case> cases = {
        {"address does not parse", [](CATWindowFixture& f) { f.window->connection.setAddressHex("8"); }},
        {"port not listed",
         [](CATWindowFixture& f) {
             // Emptying the list leaves the stored port unlisted, while the cable is confirmed so
             // that only the missing port refuses.
             f.listPorts({});
             f.window->setCableConfirmed(true);
         }},
        {"cable not confirmed", [](CATWindowFixture& f) { f.window->setCableConfirmed(false); }},
        {"X6100 blocked",
         [](CATWindowFixture& f) {
             // The X6100 profile is refused even with an address set and the cable confirmed.
             f.window->selectModel("X6100");
             f.prepareProbe("A4");
         }},
        {"reads locked",
         [](CATWindowFixture& f) {
             // The incident goes straight into the shared defaults; the window opened next loads
             // the lock from them.
             CATReadSafetyStore(*f.defaults)
                 .recordUnexpectedTransmit("G90", "/dev/ttyUSB0", QDateTime::currentDateTimeUtc());
             f.openWindow();
             f.prepareProbe();
         }},
    };
    // Each case gets a fresh window and a fresh prepareProbe, so one case's state cannot refuse
    // another's start.
    for (const auto& c : cases) {
        openWindow();
        prepareProbe();
        c.arrange(*this);
        // Records from setup are dropped so that only what runProbe emits is checked.
        records.clear();
        const int generation = window->state().probeGeneration;
        const QString status = window->state().probeStatus;
        // Uses the profile of whatever model the case left selected, so the X6100 case asks with
        // its own profile.
        window->runProbe(*RadioProbeProfile::forModel(window->state().selectedRadioModel), false);
        EXPECT_FALSE(window->state().probeInProgress) << c.name;
        EXPECT_EQ(window->state().probeGeneration, generation) << c.name;
        EXPECT_EQ(window->state().probeStatus, status) << c.name;
        EXPECT_FALSE(window->probeButtonsEnabled()) << c.name;
        // Queued events run before the history and records are checked, so a late delivery would
        // show up here.
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->state().attemptHistory.attempts().empty()) << c.name;
        EXPECT_TRUE(records.empty()) << c.name;
    }

    // A second press while a probe runs does nothing (fresh defaults: the lock above stays for good).
    window.reset();
    // A new file name gives a window that never saw the stored lock.
    defaults = std::make_unique<UserDefaults>(dir.filePath("unlocked.ini"));
    openWindow();
    // The radio stays silent to the identity query, so the probe keeps running until its
    // one-second timeout.
    radio->setReply({0x1D, 0x19}, CIVRadioSimulator::Reply::silent);
    prepareProbe();
    window->connection.setResponseTimeout(1);
    // A pending settings write turns the probe buttons off, so the writes from prepareProbe and
    // the timeout must end before the start.
    ASSERT_TRUE(writesEnded());
    window->runProbe(*RadioProbeProfile::forModel("G90"), false);
    const int generation = window->state().probeGeneration;
    // The second press finds a probe running and leaves the generation unchanged.
    window->runProbe(*RadioProbeProfile::forModel("G90"), false);
    EXPECT_EQ(window->state().probeGeneration, generation);
    ASSERT_TRUE(waitForDelivery());
    // Only the first press produced an attempt and a record.
    EXPECT_EQ(window->state().attemptHistory.attempts().size(), 1u);
    EXPECT_EQ(records.size(), 1u);
}

// Each case changes something while a probe waits on a silent radio. The window takes on the
// change's status at once. The late delivery is still stored as a cancelled attempt with one
// record, but it publishes neither result nor observation.
TEST_F(CATProbe, ADeliveryAfterAChangeIsRecordedButNotPublished)
{
    startRadio();
    struct Case {
        const char* name;
        std::function<void(CATWindowFixture&)> change;
        QString status;
    };
    const std::vector<Case> cases = {
        {"model changed", [](CATWindowFixture& f) { f.window->selectModel("G106"); }, kResetSentence},
        {"timeout changed", [](CATWindowFixture& f) { f.window->connection.setResponseTimeout(3); },
         kResetSentence},
        {"address changed", [](CATWindowFixture& f) { f.window->connection.setAddressHex("89"); },
         kResetSentence},
        {"optional read switched", [](CATWindowFixture& f) { f.window->setReadSMeter(true); },
         kResetSentence},
        {"port vanished", [](CATWindowFixture& f) { f.listPorts({}); },
         "The selected serial port disappeared. Reconnect the cable and choose an available port before "
         "probing "
         "again."},
        {"stopped", [](CATWindowFixture& f) { f.window->stopProbe(); }, kCancelled},
    };
    for (const auto& c : cases) {
        openWindow();
        records.clear();
        radio->setReply({0x1D, 0x19}, CIVRadioSimulator::Reply::silent);
        prepareProbe();
        // A two-second timeout keeps the probe alive while the change is made and checked.
        window->connection.setResponseTimeout(2);
        ASSERT_TRUE(writesEnded());
        window->runProbe(*RadioProbeProfile::forModel("G90"), false);
        ASSERT_TRUE(window->state().probeInProgress) << c.name;
        c.change(*this);
        // No change ends the probe by itself; the worker runs until its timeout or cancellation.
        EXPECT_TRUE(window->state().probeInProgress) << c.name;
        ASSERT_TRUE(waitForDelivery()) << c.name;
        // Changes such as the timeout or address queue a settings write, which must end before the
        // status is checked.
        ASSERT_TRUE(writesEnded()) << c.name;
        EXPECT_FALSE(window->state().probeInProgress) << c.name;
        // The status is the change's sentence, not the cancelled outcome the attempt holds.
        EXPECT_EQ(window->state().probeStatus, c.status) << c.name;
        EXPECT_FALSE(window->state().observation.has_value()) << c.name;
        ASSERT_EQ(window->state().attemptHistory.attempts().size(), 1u) << c.name;
        EXPECT_EQ(window->state().attemptHistory.attempts().front().outcome, kCancelled) << c.name;
        EXPECT_EQ(window->state().attemptHistory.attempts().front().radioResult, std::nullopt) << c.name;
        EXPECT_EQ(records.size(), 1u) << c.name;
    }
}

// Destroying the window cancels its running probe. A ten-second timeout keeps the probe alive
// until the window goes, and the test keeps its own copy of the token so it can be checked
// afterwards.
TEST_F(CATProbe, ClosingTheWindowStopsItsProbe)
{
    startRadio();
    radio->setReply({0x1D, 0x19}, CIVRadioSimulator::Reply::silent);
    prepareProbe();
    window->connection.setResponseTimeout(10);
    ASSERT_TRUE(writesEnded());
    window->runProbe(*RadioProbeProfile::forModel("G90"), false);
    const std::shared_ptr<ProbeCancellationToken> probe = window->state().activeProbeCancellation;
    ASSERT_NE(probe, nullptr);
    window.reset();
    EXPECT_TRUE(probe->isCancelled());
    // The worker must still finish once cancelled, or the background work stays counted as
    // unfinished.
    EXPECT_TRUE(BackgroundWork::waitForAll(std::chrono::minutes(2)))
        << "still running: " << BackgroundWork::unfinishedCount();
}

// An operator's report of transmit during a probe locks reads in memory and in the settings. A
// later report for the same attempt, clearing the history or opening a new window does not undo
// it.
TEST_F(CATProbe, UnexpectedTransmitLocksReadsForGood)
{
    startRadio();
    prepareProbe();
    window->runProbe(*RadioProbeProfile::forModel("G90"), false);
    ASSERT_TRUE(waitForDelivery());
    ASSERT_TRUE(window->currentObservation().has_value());
    window->setConnectionPageShown(true);
    // PTT observations are tied to an attempt by its id.
    const QUuid id = window->state().attemptHistory.attempts().front().id;
    const int generation = window->state().probeGeneration;

    // Locking also drops the cable confirmation and raises the generation, which discards the
    // observation that was just shown.
    window->setPTTObservation(id, OperatorPTTObservation::unexpectedTransmit);
    ASSERT_TRUE(writesEnded());
    EXPECT_TRUE(window->state().catReadLocked);
    EXPECT_FALSE(window->state().catCableConfirmed);
    EXPECT_GT(window->state().probeGeneration, generation);
    EXPECT_FALSE(window->state().observation.has_value());
    EXPECT_EQ(window->state().probeStatus, kLockedSentence);
    ASSERT_TRUE(window->state().catReadIncident.has_value());
    EXPECT_EQ(window->state().catReadIncident->port, radio->portPath());

    // A later stayedReceive for the same attempt does not lift the lock.
    window->setPTTObservation(id, OperatorPTTObservation::stayedReceive);
    ASSERT_TRUE(writesEnded());
    EXPECT_TRUE(window->state().catReadLocked);
    // Clearing the history keeps the lock, and its message says so.
    window->reports.clearHistory();
    EXPECT_EQ(window->state().reportSaveMessage.text,
              "History cleared. CAT reads remain locked after reported TX/CW.");

    // The new window loads the lock from the stored defaults.
    openWindow();
    EXPECT_TRUE(window->state().catReadLocked);
    prepareProbe();
    EXPECT_FALSE(window->probeButtonsEnabled());
    window->runProbe(*RadioProbeProfile::forModel("G90"), false);
    EXPECT_FALSE(window->state().probeInProgress);
}

// A lock taken in one window reaches a second window over the same defaults at once, even while
// its write to the file waits on another lock holder.
TEST_F(CATProbe, ALockTakenInOneWindowStopsProbesInEveryOther)
{
    startRadio();
    prepareProbe();
    // A second window over the same defaults, ready to probe the same radio.
    SerialPortCatalog otherPorts([this] {
        SerialPortInventory inventory;
        inventory.ports = ports;
        return inventory;
    });
    ASSERT_TRUE(scanned(otherPorts));
    CATWindowController other(otherWindowServices(&otherPorts), "G90");
    other.setCableConfirmed(true);
    ASSERT_TRUE(other.probeButtonsEnabled());

    window->runProbe(*RadioProbeProfile::forModel("G90"), false);
    ASSERT_TRUE(waitForDelivery());
    // Another holder keeps the settings lock: the lock's write waits on the settings queue, but the lock
    // already holds in both windows.
    std::optional<SettingsFileLock> otherWriter;
    // The test takes the settings-file lock itself, with a one-second deadline, so the window's
    // lock write has to queue.
    otherWriter.emplace(defaults->filePath(), std::chrono::steady_clock::now() + std::chrono::seconds(1));
    ASSERT_TRUE(otherWriter->held());
    window->setPTTObservation(window->state().attemptHistory.attempts().front().id,
                              OperatorPTTObservation::unexpectedTransmit);
    // The write is still pending, yet both windows already count as locked.
    EXPECT_TRUE(window->lockBeingWritten());
    EXPECT_TRUE(window->state().catReadLocked);
    EXPECT_TRUE(other.state().catReadLocked);
    EXPECT_FALSE(other.probeButtonsEnabled());
    // Releasing the lock lets the queued write run.
    otherWriter.reset();
    ASSERT_TRUE(writesEnded());
    EXPECT_FALSE(window->state().catReadLockNotSaved);
    EXPECT_EQ(window->state().probeStatus, kLockedSentence);
    // A fresh UserDefaults reads the file itself, which shows the lock reached disk.
    EXPECT_EQ(UserDefaults(defaults->filePath()).boolean(CATReadSafetyStore::lockKey), true);

    EXPECT_TRUE(other.state().catReadLocked);
    EXPECT_TRUE(other.state().catReadIncident.has_value());
    EXPECT_FALSE(other.state().catCableConfirmed);
    EXPECT_EQ(other.state().probeStatus, kLockedSentence);
    other.setCableConfirmed(true);
    EXPECT_FALSE(other.probeButtonsEnabled());
    other.runProbe(*RadioProbeProfile::forModel("G90"), false);
    EXPECT_FALSE(other.state().probeInProgress);
}

// The settings file cannot be written, yet the lock taken after an unexpected transmit holds in
// every window of this process and says it was not saved.
TEST_F(CATProbe, ALockTheSettingsFileCannotTakeIsShownAndHoldsForTheRun)
{
    const QString blocker = dir.filePath("blocker");
    // A regular file takes the place of the defaults file's directory, so no write to that path
    // can succeed.
    QFile(blocker).open(QIODevice::WriteOnly);
    defaults = std::make_unique<UserDefaults>(blocker + "/defaults.ini");
    openWindow();
    startRadio();
    listPorts({radio->portPath()});
    window->connection.setPortPath(radio->portPath());
    ASSERT_TRUE(writesEnded());
    // Storing the port already fails, and the window's status reports it.
    EXPECT_EQ(window->state().probeStatus,
              RadioConnectionSettingsStore::notSavedSentence(UserDefaultsError::notWritable));
    window->connection.setAddressHex("88");
    window->setCableConfirmed(true);
    window->setConnectionPageShown(true);
    window->runProbe(*RadioProbeProfile::forModel("G90"), false);
    ASSERT_TRUE(waitForDelivery());

    window->setPTTObservation(window->state().attemptHistory.attempts().front().id,
                              OperatorPTTObservation::unexpectedTransmit);
    ASSERT_TRUE(writesEnded());
    EXPECT_TRUE(window->state().catReadLocked);
    // The lock is kept in memory and marked as not saved.
    EXPECT_TRUE(window->state().catReadLockNotSaved);
    EXPECT_EQ(window->state().probeStatus,
              CATReadSafetyStore::notSavedSentence(UserDefaultsError::notWritable));

    // Another window of this run is locked as well.
    openWindow();
    // A window opened later in this process is locked too, though the file never got the lock.
    EXPECT_TRUE(window->state().catReadLocked);
    prepareProbe();
    EXPECT_FALSE(window->probeButtonsEnabled());
}

// Another process (the settings writer) records an unexpected transmit while this one is ready to probe.
TEST_F(CATProbe, ALockAnotherProcessStoredStopsProbesBeforeAnyByteIsSent)
{
    startRadio();
    prepareProbe();
    window->setConnectionPageShown(true);
    ASSERT_TRUE(window->probeButtonsEnabled());
    // A second window that does nothing: the lock must reach it too.
    CATWindowController idle(otherWindowServices(catalog.get()), "G90");
    idle.setCableConfirmed(true);

    // The external writer stores a lock for another model and port; an exit code of 0 means it
    // succeeded.
    ASSERT_EQ(runSettingsWriter(defaults->filePath(), {"lock", "X6100", "/dev/ttyUSB9"}), 0);
    // Heard of yet or not (the window's thread learns of the file through its watch), the probe sends
    // nothing: its worker reads the lock as stored now before the first byte.
    window->runProbe(*RadioProbeProfile::forModel("G90"), false);
    // The refused probe ends without delivery, so the test waits on the in-progress flag instead.
    ASSERT_TRUE(waitUntil([&] { return !window->state().probeInProgress; }));
    EXPECT_FALSE(window->probeButtonsEnabled());
    EXPECT_TRUE(window->state().catReadLocked);
    EXPECT_FALSE(window->state().catCableConfirmed);
    EXPECT_EQ(window->state().probeStatus, kLockedSentence);
    EXPECT_TRUE(window->state().attemptHistory.attempts().empty());
    // The simulator got no query at all: the lock was read before the first byte.
    EXPECT_TRUE(radio->receivedQueries().empty());

    // The idle window only learns of the lock through its file watch, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return idle.state().catReadLocked; }));
    EXPECT_EQ(idle.state().catReadIncident->model, "X6100");
    EXPECT_FALSE(idle.state().catCableConfirmed);
    EXPECT_EQ(idle.state().probeStatus, kLockedSentence);
    // The first incident stays: this process's own report only confirms the lock.
    EXPECT_EQ(CATReadSafetyStore(*defaults).recordUnexpectedTransmit("G90", radio->portPath()), std::nullopt);
    EXPECT_EQ(CATReadSafetyStore(*defaults).incident()->model, "X6100");
}

using CATSettingsEdits = CATWindowFixture;

// The model's entry as the settings file holds it now, read past this process's defaults.
std::optional<RadioConnectionSettings> storedInFile(const QString& path, const QString& model)
{
    // Goes straight to the file's profiles entry, a JSON object keyed by model, and skips this
    // process's defaults; it yields nullopt when the entry does not parse.
    const QByteArray json =
        readSettingsFile(path).values.value(RadioConnectionSettingsStore::profilesKey).toUtf8();
    return RadioConnectionSettings::fromJson(readJson(json).object().value(model));
}

// Picks made while an earlier one is written (another holder keeps the settings lock, so the write waits):
// each returns at once and shows at once, none is put back, and the file ends with the last of them, the
// settings in force too, with the reset's sentence after the writes.
TEST_F(CATSettingsEdits, APickMadeWhileAnEarlierOneIsWrittenIsKept)
{
    // Each case opens a window for its model, blocks writes with a held lock, makes its picks and
    // then releases the lock.
    listPorts({"/dev/ttyUSB0", "/dev/ttyUSB1"});
    using Pick = std::function<void(CATConnectionSettingsController&)>;
    // Each helper turns a value into a pick on the connection controller, so cases can list picks
    // in the order they are made.
    const auto baud = [](int value) -> Pick { return [value](auto& c) { c.setBaudRate(value); }; };
    const auto timeout = [](int value) -> Pick { return [value](auto& c) { c.setResponseTimeout(value); }; };
    const auto port = [](const char* path) -> Pick { return [path](auto& c) { c.setPortPath(path); }; };
    struct Case {
        const char* name;
        QString model;
        std::vector<Pick> picks;
        QString port;
        int baud;
        int timeout;
    };
    // Port and timeout stay at "" and 2 unless a pick sets them; the address always stays the
    // model's default.
    const std::vector<Case> cases = {
        {"the same picker again", "G90", {baud(38400), baud(115200)}, "", 115200, 2},
        {"another picker", "G106", {baud(9600), timeout(5)}, "", 9600, 5},
        {"back to the value stored", "X5105", {baud(38400), baud(19200)}, "", 19200, 2},
        {"three pickers, then the first again",
         "X6200",
         {port("/dev/ttyUSB1"), baud(38400), timeout(10), baud(9600)},
         "/dev/ttyUSB1",
         9600,
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openWindow(c.model);
        const QString sentence = window->state().probeStatus;
        std::optional<SettingsFileLock> otherWriter;
        otherWriter.emplace(defaults->filePath(), std::chrono::steady_clock::now() + std::chrono::seconds(1));
        ASSERT_TRUE(otherWriter->held());
        RadioConnectionSettings chosen = window->state().connectionSettings;
        for (const Pick& pick : c.picks) {
            pick(window->connection);
            // Each pick shows a pending save and shows its value at once, different from the
            // settings before it.
            ASSERT_TRUE(window->state().connectionSettingsSaving.has_value());
            EXPECT_NE(window->state().shownConnectionSettings(), chosen);
            chosen = window->state().shownConnectionSettings();
        }
        // The status does not change while the writes are waiting.
        EXPECT_EQ(window->state().probeStatus, sentence);
        // A save in progress keeps the probe buttons off.
        EXPECT_FALSE(window->probeButtonsEnabled());
        otherWriter.reset();
        ASSERT_TRUE(writesEnded());

        // No pick touches the address, so the model's default address is expected.
        const RadioConnectionSettings expected{c.port, RadioConnectionSettings::defaults(c.model).addressHex,
                                               c.baud, c.timeout};
        EXPECT_EQ(chosen, expected);
        EXPECT_EQ(window->state().connectionSettings, expected);
        EXPECT_EQ(window->state().shownConnectionSettings(), expected);
        EXPECT_EQ(storedInFile(defaults->filePath(), c.model), expected);
        // The reset sentence comes after the writes end, not at the time of the picks.
        EXPECT_EQ(window->state().probeStatus, kResetSentence);
    }
}

// The address typed after a pick's write has run, before its delivery: the window keeps the typed address
// over what that write stored (taken from the file before the address was typed), and stores it.
TEST_F(CATSettingsEdits, AnAddressTypedWhileAPickIsDeliveredIsKept)
{
    listPorts({"/dev/ttyUSB0"});
    // The baud pick queues a write that reads the file before the address below is typed.
    window->connection.setBaudRate(38400);
    // The write has run; its delivery waits for this thread's event loop.
    settingsWriteQueue().waitForDone();
    // Typed after that write ran but before its result reaches this thread.
    window->connection.setAddressHex("8A");
    ASSERT_TRUE(writesEnded());
    EXPECT_EQ(window->state().connectionSettings.addressHex, "8A");
    EXPECT_EQ(window->state().shownConnectionSettings().addressHex, "8A");
    EXPECT_EQ(window->state().connectionSettings.baudRate, 38400);
    // The stored entry ends with both the typed address and the earlier baud rate.
    EXPECT_TRUE(waitUntil([&] {
        const auto stored = storedInFile(defaults->filePath(), "G90");
        return stored && stored->addressHex == "8A" && stored->baudRate == 38400;
    }));
    EXPECT_EQ(window->state().connectionSettings.addressHex, "8A");
}

// Window 1 and window 2 show the same settings; each edits one field.
TEST_F(CATSettingsEdits, AnEditInOneWindowKeepsWhatAnotherWindowSaved)
{
    // The second window shares the defaults and the catalogue, so each save shows in both.
    listPorts({"/dev/ttyUSB0", "/dev/ttyUSB1"});
    CATWindowController other(otherWindowServices(catalog.get()), "G90");
    window->connection.setBaudRate(9600);
    ASSERT_TRUE(writesEnded());
    // The first window's save reaches the other window once its write has ended.
    EXPECT_EQ(other.state().connectionSettings.baudRate, 9600);

    other.connection.setResponseTimeout(5);
    ASSERT_TRUE(writesEnded(&other));
    other.connection.setPortPath("/dev/ttyUSB1");
    ASSERT_TRUE(writesEnded(&other));
    // Each window's edit wrote only its own field over what was stored, so all three values
    // remain.
    const RadioConnectionSettings stored = RadioConnectionSettingsStore(*defaults).load("G90");
    EXPECT_EQ(stored.baudRate, 9600);
    EXPECT_EQ(stored.responseTimeoutSeconds, 5);
    EXPECT_EQ(stored.portPath, "/dev/ttyUSB1");
    EXPECT_EQ(window->state().connectionSettings, stored);
    EXPECT_EQ(other.state().connectionSettings, stored);
}

// The same with the first edit made by another process (the settings writer).
TEST_F(CATSettingsEdits, AnEditKeepsWhatAnotherProcessSaved)
{
    listPorts({"/dev/ttyUSB0"});
    // G90's baud rate before any edit is 19200.
    ASSERT_EQ(window->state().connectionSettings.baudRate, 19200);
    // Another process changes only the baud rate before this window edits the timeout.
    ASSERT_EQ(runSettingsWriter(defaults->filePath(), {"connection", "G90", "baud", "9600"}), 0);
    window->connection.setResponseTimeout(5);
    ASSERT_TRUE(writesEnded());
    const RadioConnectionSettings stored = RadioConnectionSettingsStore(*defaults).load("G90");
    EXPECT_EQ(stored.baudRate, 9600);
    EXPECT_EQ(stored.responseTimeoutSeconds, 5);
    EXPECT_EQ(window->state().connectionSettings, stored);

    // Without any edit here, the page's state follows the stored value.
    ASSERT_EQ(runSettingsWriter(defaults->filePath(), {"connection", "G90", "baud", "38400"}), 0);
    // The window follows the file with no edit of its own, and the timeout it wrote stays.
    EXPECT_TRUE(waitUntil([&] { return window->state().connectionSettings.baudRate == 38400; }));
    EXPECT_EQ(window->state().connectionSettings.responseTimeoutSeconds, 5);
}

// The address field stores as it is typed: this process reads each key at once, and a worker writes the
// last one once typing has paused, also after waiting for another process that held the settings lock.
TEST_F(CATSettingsEdits, TheAddressIsWrittenAfterTypingEvenPastAHeldLock)
{
    listPorts({"/dev/ttyUSB0"});
    const QString path = defaults->filePath();
    QProcess holder;
    QList<QByteArray> heard;
    startSettingsWriter(holder, path, {"hold-lock"});
    // The external writer prints "held" once it owns the settings lock, so this window's write has
    // to wait.
    ASSERT_TRUE(waitForWriterLine(holder, "held", heard));
    // Two keystrokes, each applied and read at once in this process.
    for (const char* typed : {"A", "A4"})
        window->connection.setAddressHex(typed);
    EXPECT_EQ(window->state().connectionSettings.addressHex, "A4");
    EXPECT_EQ(RadioConnectionSettingsStore(*defaults).load("G90").addressHex, "A4");
    const auto storedAddress = [&] {
        const QByteArray json =
            readSettingsFile(path).values.value(RadioConnectionSettingsStore::profilesKey).toUtf8();
        const auto settings = RadioConnectionSettings::fromJson(readJson(json).object().value("G90"));
        return settings ? settings->addressHex : QString();
    };
    // The file still lacks the address while the other process holds the lock.
    EXPECT_NE(storedAddress(), "A4");
    holder.write("release\n");
    ASSERT_EQ(finishSettingsWriter(holder), 0);

    EXPECT_TRUE(waitUntil([&] { return storedAddress() == "A4"; }));
    // The wait for the lock does not end in a save failure.
    EXPECT_FALSE(window->state().probeStatus.startsWith("Could not save the connection settings"));
    EXPECT_EQ(window->state().connectionSettings.addressHex, "A4");
}

// Only a port change drops the cable confirmation. An address change resets the probe state and
// keeps the confirmation, and setting the address it already has changes nothing.
TEST_F(CATSettingsEdits, SaveResetAndClearTheCableOnlyForAPortChange)
{
    listPorts({"/dev/ttyUSB0", "/dev/ttyUSB1"});
    window->connection.setPortPath("/dev/ttyUSB0");
    ASSERT_TRUE(writesEnded());
    window->setCableConfirmed(true);
    const int generation = window->state().probeGeneration;

    // The address it already has bumps no generation.
    window->connection.setAddressHex(window->state().connectionSettings.addressHex);
    EXPECT_EQ(window->state().probeGeneration, generation);

    window->connection.setAddressHex("8");
    // A different address raises the generation by one, which discards the probe result.
    EXPECT_EQ(window->state().probeGeneration, generation + 1);
    EXPECT_TRUE(window->state().catCableConfirmed);
    EXPECT_EQ(window->state().probeStatus, kResetSentence);
    EXPECT_EQ(window->state().studio.tuneTraceResult,
              "CAT settings changed. Select Check again for the current address.");
    // The address is stored at once, with no need to wait for writes.
    EXPECT_EQ(RadioConnectionSettingsStore(*defaults).load("G90").addressHex, "8");
    // Status reads are off after the reset.
    EXPECT_FALSE(window->statusReadEnabled());

    window->connection.setPortPath("/dev/ttyUSB1");
    ASSERT_TRUE(writesEnded());
    EXPECT_FALSE(window->state().catCableConfirmed);
    EXPECT_EQ(RadioConnectionSettingsStore(*defaults).load("G90").portPath, "/dev/ttyUSB1");

    window->setCableConfirmed(true);
    window->setConnectionPageShown(true);
    // Clearing the port with the page shown: its confirmation handler's sentence wins, and no port
    // means no port is missing.
    window->connection.setPortPath("");
    ASSERT_TRUE(writesEnded());
    EXPECT_FALSE(window->state().catCableConfirmed);
    EXPECT_FALSE(window->state().selectedPortMissing);
    EXPECT_EQ(window->state().probeStatus, "CAT cable confirmation removed. Any active read is stopping.");
}

// Losing the selected port is reported once and drops the cable confirmation. Its return is
// reported too, but confirmation is still needed.
TEST_F(CATSettingsEdits, NoticesAVanishedPortOnceAndItsReturn)
{
    listPorts({"/dev/ttyUSB0"});
    window->connection.setPortPath("/dev/ttyUSB0");
    ASSERT_TRUE(writesEnded());
    window->setCableConfirmed(true);

    listPorts({});
    EXPECT_TRUE(window->state().selectedPortMissing);
    EXPECT_FALSE(window->state().catCableConfirmed);
    const QString disappeared =
        "The selected serial port disappeared. Reconnect the cable and choose an available "
        "port before probing again.";
    EXPECT_EQ(window->state().probeStatus, disappeared);
    const int generation = window->state().probeGeneration;
    // A second empty list is not a new loss, so the generation stays.
    window->handlePortList({});
    EXPECT_EQ(window->state().probeGeneration, generation);

    listPorts({"/dev/ttyUSB0"});
    EXPECT_FALSE(window->state().selectedPortMissing);
    EXPECT_FALSE(window->state().catCableConfirmed);
    EXPECT_EQ(window->state().probeStatus,
              "The selected serial port reappeared. Confirm the cable before probing again.");

    // With the CAT Connection page shown, its confirmation handler has the last word.
    window->setConnectionPageShown(true);
    window->setCableConfirmed(true);
    listPorts({});
    EXPECT_FALSE(window->state().catCableConfirmed);
    EXPECT_EQ(window->state().probeStatus, "CAT cable confirmation removed. Any active read is stopping.");
}

// Choosing another model loads that model's stored settings and resets the CAT state, but keeps
// the studio transcript.
TEST_F(CATSettingsEdits, ModelChangeResetsTheCATStateOfTheWindow)
{
    listPorts({"/dev/ttyUSB0"});
    window->connection.setPortPath("/dev/ttyUSB0");
    ASSERT_TRUE(writesEnded());
    window->setCableConfirmed(true);
    window->setReadSMeter(true);
    window->setOperatorRadioNotes({"a", "b", "c"});
    CATStudio::setTranscriptText(window->studio(), "kept");
    RadioConnectionSettingsStore store(*defaults);
    // Stores G106 settings up front so the model switch must load them.
    store.saveChanges(store.load("G106"), {"/dev/ttyUSB9", "", 38400, 5}, "G106");

    window->selectModel("G106");
    const CATWindowState& state = window->state();
    EXPECT_EQ(state.selectedRadioModel, "G106");
    EXPECT_EQ(state.connectionSettings, (RadioConnectionSettings{"/dev/ttyUSB9", "", 38400, 5}));
    EXPECT_FALSE(state.catCableConfirmed);
    EXPECT_FALSE(state.readSMeter);
    EXPECT_EQ(state.operatorRadioNotes, OperatorRadioNotes());
    // The loaded port is not listed, so it counts as missing.
    EXPECT_TRUE(state.selectedPortMissing);
    EXPECT_EQ(state.studio.transcriptText, "kept");
    EXPECT_EQ(state.studio.tuneTraceResult,
              "Model changed. Select Check after reviewing a trace for this model.");
}

} // namespace
} // namespace velmo::test
