// The window's logbook actions off its thread: one queue of writes in the order they were pressed, each
// outcome told once for its own action, what is typed into the edit form during its save kept, and the reads,
// exports and the backup never on the window's thread.
#include "common/fake_file_panels.h"
#include "common/qt_printers.h"
#include "common/queue_blocker.h"
#include "common/wait_until.h"
#include "logbook/adif/adif_import.h"
#include "logbook/adif/adx_import.h"
#include "logbook/file/logbook_write_lock.h"
#include "logbook/logbook_queue.h"
#include "logbook/logbook_settle.h"
#include "logbook/logbook_window_controller.h"
#include "logbook_test_support.h"
#include "support/background_work.h"
#include "support/durable_files.h"
#include "support/isolated_text.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace velmo::logbook_write_queue_test
{
namespace
{
using namespace logbook_test;

class LogbookWriteQueue : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("logbook-v1.json"));
    std::shared_ptr<fakes::FakeFilePanels> panels = fakes::FakeFilePanels::install();
    LogbookWindowController controller{LocalLogbookStore(path), [] { return QStringLiteral("G90"); }};
    LogbookPageState& state = controller.state;

    // What the page was told, one line per delivered outcome, in the order delivered.
    QStringList told;
    QHash<QUuid, QString> names;

    void SetUp() override
    {
        QObject::connect(&controller, &LogbookWindowController::changed, [this, seen = Counts()]() mutable {
            if (state.removalOutcomes != seen.removals)
                told << QStringLiteral("remove %1: %2")
                            .arg(names.value(*state.lastRemovalID), state.lastRemovalOutcome);
            if (state.addOutcomes != seen.adds)
                told << QStringLiteral("add: ") + state.logbookStatus;
            if (state.editOutcomes != seen.edits)
                told << QStringLiteral("edit, form open: ") + state.editOutcome;
            else if (seen.editing && !state.editingQSOID)
                told << QStringLiteral("edit, form closed: ") + state.logbookStatus;
            seen = {state.removalOutcomes, state.addOutcomes, state.editOutcomes,
                    state.editingQSOID.has_value()};
        });
    }

    struct Counts {
        quint64 removals = 0;
        quint64 adds = 0;
        quint64 edits = 0;
        bool editing = false;
    };

    LocalQSO seeded(const QString& call, int minute)
    {
        LocalQSO made = contact(call, utc(2024, 3, 1, 14, minute));
        made.notes = QStringLiteral("first line\nsecond line");
        names.insert(made.id, call);
        return made;
    }
    void seedAndLoad(const QList<LocalQSO>& contacts)
    {
        ASSERT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(LocalLogbookStore(path).merge(contacts)));
        controller.windowAppeared();
        ASSERT_TRUE(test::waitUntil([&] { return !controller.reading(); }));
        ASSERT_EQ(state.logbookContacts.size(), contacts.size());
    }
    QList<LocalQSO> stored() const { return value(LocalLogbookStore(path).load()); }
    // Runs the event loop for `milliseconds` at least: the window answers while its writes wait.
    static void keepAnswering(int milliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(test::waitUntil([&] { return timer.elapsed() >= milliseconds; }));
    }
};

// Save contact pressed for three contacts typed one after another while the first save waits: each is
// queued with the form as it showed, saved in press order and told once; the same contact pressed again
// before its save ended is told so, not stored twice.
TEST_F(LogbookWriteQueue, SaveContactPressedDuringItsOwnSaveIsQueued)
{
    ASSERT_NO_FATAL_FAILURE(seedAndLoad({seeded(QStringLiteral("W1AW"), 1)}));
    auto held = std::make_unique<LogbookWriteLock>(path);
    ASSERT_TRUE(held->held());
    for (const char* call : {"N1ONE", "N2TWO", "N3THR"}) {
        state.qso.callsign = QString::fromLatin1(call);
        state.qso.frequencyMHz = QStringLiteral("7.074");
        controller.saveLogbookContact();
    }
    controller.saveLogbookContact(); // N3THR again, still waiting
    EXPECT_EQ(told, QStringList{"add: That contact is still being saved."});
    held.reset();
    ASSERT_TRUE(logbook_test::settle(controller));

    const QString saved = QStringLiteral("add: Saved contact locally. Nothing was sent to the radio.");
    EXPECT_EQ(told, QStringList({"add: That contact is still being saved.", saved, saved, saved}));
    QStringList calls;
    for (const LocalQSO& contact : stored())
        calls << contact.callsign;
    calls.sort();
    EXPECT_EQ(calls, QStringList({"N1ONE", "N2TWO", "N3THR", "W1AW"}));
    EXPECT_EQ(controller.addsInProgress(), 0);
    EXPECT_TRUE(state.qso.callsign.isEmpty()); // the form showed the last contact saved
}

// Remove, Remove, Save contact and Save changes pressed while the first write waits (here longer than the
// bound on another program's lock): every one is done in press order, each outcome told once for its own
// action, and the file holds exactly their result.
TEST_F(LogbookWriteQueue, WritesPressedDuringOneWriteAreEachDoneAndToldInPressOrder)
{
    const LocalQSO first = seeded(QStringLiteral("K1ABC"), 1);
    const LocalQSO second = seeded(QStringLiteral("DL/AB1CD"), 2);
    const LocalQSO edited = seeded(QStringLiteral("G4XYZ"), 3);
    ASSERT_NO_FATAL_FAILURE(seedAndLoad({first, second, edited}));

    auto held = std::make_unique<LogbookWriteLock>(path);
    ASSERT_TRUE(held->held());
    controller.requestRemoval(first.id);
    controller.confirmRemoval();
    EXPECT_TRUE(state.queuedRemovals.contains(first.id));
    controller.requestRemoval(first.id); // a second press on a row whose removal is queued
    EXPECT_FALSE(state.showQSODeleteConfirmation);
    controller.requestRemoval(second.id);
    controller.confirmRemoval();
    state.qso.callsign = QStringLiteral("N1NEW");
    state.qso.frequencyMHz = QStringLiteral("7.074");
    controller.saveLogbookContact();
    controller.beginEditingLogbookContact(edited);
    state.editQSO.sentReport = QStringLiteral("-07");
    controller.saveEditedLogbookContact(edited.id);

    ASSERT_NO_FATAL_FAILURE(keepAnswering(int(LogbookWriteLock::defaultWait.count()) + 1'000));
    EXPECT_TRUE(told.isEmpty()) << qPrintable(told.join(u'\n'));
    EXPECT_EQ(stored().size(), 3);
    EXPECT_EQ(state.queuedRemovals, (QSet<QUuid>{first.id, second.id}));
    held.reset();
    ASSERT_TRUE(logbook_test::settle(controller));

    EXPECT_EQ(told, QStringList({
                        "remove K1ABC: Removed contact from the local logbook.",
                        "remove DL/AB1CD: Removed contact from the local logbook.",
                        "add: Saved contact locally. Nothing was sent to the radio.",
                        "edit, form closed: Updated contact locally. Nothing was sent to the radio.",
                    }));
    EXPECT_EQ(state.logbookStatus, "Updated contact locally. Nothing was sent to the radio.");
    EXPECT_TRUE(state.queuedRemovals.isEmpty());
    const QList<LocalQSO> now = stored();
    EXPECT_EQ(exactly(state.logbookContacts), exactly(now));
    ASSERT_EQ(now.size(), 2);
    QStringList calls;
    for (const LocalQSO& contact : now)
        calls << contact.callsign;
    calls.sort();
    EXPECT_EQ(calls, QStringList({"G4XYZ", "N1NEW"}));
    const auto found = std::find_if(now.cbegin(), now.cend(),
                                    [&](const LocalQSO& contact) { return contact.id == edited.id; });
    ASSERT_NE(found, now.cend());
    EXPECT_EQ(found->sentReport, QStringLiteral("-07"));
}

// Text typed into the edit form while its save is written stays in the open form, and its next save writes
// it; a refused save is told as the form's outcome too.
TEST_F(LogbookWriteQueue, TextTypedDuringAnEditSaveIsKeptAndSavedNext)
{
    const LocalQSO edited = seeded(QStringLiteral("K1ABC"), 1);
    ASSERT_NO_FATAL_FAILURE(seedAndLoad({edited}));

    controller.beginEditingLogbookContact(edited);
    state.editQSO.sentReport = QStringLiteral("+07");
    auto held = std::make_unique<LogbookWriteLock>(path);
    controller.saveEditedLogbookContact(edited.id);
    state.editQSO.notes += QStringLiteral(" XTRA"); // typed while the save waits
    held.reset();
    ASSERT_TRUE(logbook_test::settle(controller));

    EXPECT_EQ(told,
              QStringList({"edit, form open: Updated contact locally. Nothing was sent to the radio."}));
    ASSERT_EQ(state.editingQSOID, edited.id);
    EXPECT_EQ(state.editQSO.notes, QStringLiteral("first line\nsecond line XTRA"));
    EXPECT_EQ(state.editQSO.sentReport, QStringLiteral("+07"));
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().first().sentReport, QStringLiteral("+07"));
    EXPECT_EQ(stored().first().notes, QStringLiteral("first line\nsecond line"));
    ASSERT_TRUE(state.editQSO.filledFrom.has_value());
    EXPECT_EQ(exactly({*state.editQSO.filledFrom}), exactly(stored()));

    // Another program changes the report meanwhile: the next save writes only what the form still changes.
    LocalQSO elsewhere = stored().first();
    elsewhere.sentReport = QStringLiteral("-15");
    ASSERT_TRUE(std::holds_alternative<QList<LocalQSO>>(LocalLogbookStore(path).update(
        elsewhere.id, LocalQSOInput{elsewhere.startedAt, elsewhere.callsign, QStringLiteral("14.074"),
                                    elsewhere.mode, elsewhere.sentReport, elsewhere.receivedReport,
                                    elsewhere.radioModel, elsewhere.notes})));
    controller.saveEditedLogbookContact(edited.id);
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_FALSE(state.editingQSOID.has_value());
    EXPECT_EQ(stored().first().notes, QStringLiteral("first line\nsecond line XTRA"));
    EXPECT_EQ(stored().first().sentReport, QStringLiteral("-15"));

    controller.beginEditingLogbookContact(stored().first());
    state.editQSO.sentReport = QStringLiteral("not a report");
    controller.saveEditedLogbookContact(edited.id);
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_EQ(state.editingQSOID, edited.id);
    EXPECT_EQ(state.editRefusal, message(LocalLogbookError::invalidReport));
    EXPECT_EQ(told.last(), QStringLiteral("edit, form open: ") + message(LocalLogbookError::invalidReport));
    EXPECT_EQ(state.editOutcomes, 2);
    EXPECT_EQ(state.editRefusals, 1);
}

// Cancel edit pressed while Save changes is written says so at once and leaves the form open; the save lands
// all the same and then the edit closes, what was typed after Save dropped. Refused, nothing was changed,
// and the cancel says so.
TEST_F(LogbookWriteQueue, CancelEditDuringItsSaveSaysTheSaveLandsAndClosesTheEditThen)
{
    const LocalQSO edited = seeded(QStringLiteral("K1ABC"), 1);
    ASSERT_NO_FATAL_FAILURE(seedAndLoad({edited}));
    const QString underWay =
        QStringLiteral("The changes are still being saved. The edit closes once they are written.");
    struct Case {
        const char* report;
        const char* stored;
        QString told;
    };
    const Case cases[] = {
        {"+07", "+07", QStringLiteral("Updated contact locally. Nothing was sent to the radio.")},
        {"not a report", "+07", QStringLiteral("Edit cancelled. The saved contact was not changed.")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.report);
        told.clear();
        controller.beginEditingLogbookContact(stored().first());
        state.editQSO.sentReport = QString::fromLatin1(each.report);
        auto disk = std::make_unique<test::QueueBlocker>(logbookQueue(controller.store()));
        controller.saveEditedLogbookContact(edited.id);
        state.editQSO.notes = QStringLiteral("typed after Save");
        const quint64 outcomes = state.editOutcomes;
        controller.cancelEdit();
        EXPECT_EQ(state.editingQSOID, edited.id);
        EXPECT_EQ(state.editOutcomes, outcomes + 1);
        EXPECT_EQ(state.editOutcome, underWay);
        disk->release();
        ASSERT_TRUE(logbook_test::settle(controller));

        EXPECT_FALSE(state.editingQSOID.has_value());
        EXPECT_EQ(state.logbookStatus, each.told);
        EXPECT_EQ(told, (QStringList{QStringLiteral("edit, form open: ") + underWay,
                                     QStringLiteral("edit, form closed: ") + each.told}));
        EXPECT_EQ(stored().first().sentReport, QString::fromLatin1(each.stored));
        EXPECT_EQ(stored().first().notes, edited.notes);
    }
}

// Reload, both exports and the backup wait for the disk off the window's thread: while the logbook's queue
// and the chosen files' queue are held, each action returns at once and its work shows as waiting; a second
// press starts nothing and says the work is under way, once per press (a second Reload reads once more after
// the first); each outcome comes once the disk answers, with the file whole.
TEST_F(LogbookWriteQueue, ReadsExportsAndTheBackupNeverWaitOnTheWindowsThread)
{
    const LocalQSO only = seeded(QStringLiteral("K1ABC"), 1);
    ASSERT_NO_FATAL_FAILURE(seedAndLoad({only}));
    const LogbookFileController& files = controller.files;
    const quint64 toldBefore = files.outcomeCount();
    const QString adiUnderWay = QStringLiteral("The ADI export is still under way.");
    const QString backupUnderWay = QStringLiteral("The JSON backup is still under way.");

    auto logbookDisk = std::make_unique<test::QueueBlocker>(logbookQueue(controller.store()));
    auto chosenDisk = std::make_unique<test::QueueBlocker>(chosenFileQueue());
    controller.reloadLogbook();
    controller.reloadLogbook();
    EXPECT_TRUE(controller.reading());
    panels->answers = {dir.filePath(QStringLiteral("out.adi")), dir.filePath(QStringLiteral("backup.json"))};
    controller.files.exportLogbook(ADIFExportFormat::adi);
    EXPECT_TRUE(files.exportWaits(ADIFExportFormat::adi));
    EXPECT_FALSE(files.exportWaits(ADIFExportFormat::adx));
    controller.files.exportLogbook(ADIFExportFormat::adi);
    EXPECT_EQ(state.logbookStatus, adiUnderWay);
    controller.files.exportLogbookBackup();
    EXPECT_TRUE(files.backupWaits());
    controller.files.exportLogbookBackup();
    EXPECT_EQ(state.logbookStatus, backupUnderWay);
    EXPECT_EQ(files.outcomeCount(), toldBefore + 2);
    ASSERT_NO_FATAL_FAILURE(keepAnswering(200));
    EXPECT_TRUE(panels->requests.empty()) << "a panel opened before its read was delivered";

    logbookDisk->release();
    ASSERT_TRUE(test::waitUntil([&] { return panels->requests.size() == 2 && !controller.reading(); }));
    ASSERT_NO_FATAL_FAILURE(keepAnswering(200));
    EXPECT_TRUE(files.exportWaits(ADIFExportFormat::adi));
    EXPECT_TRUE(files.backupWaits());
    // Each write under way says where it goes (the status line then shows the second Reload, read last).
    EXPECT_EQ(files.outcomeCount(), toldBefore + 4);
    controller.files.exportLogbook(ADIFExportFormat::adi); // still being written
    EXPECT_EQ(panels->requests.size(), 2);
    EXPECT_EQ(files.outcomeCount(), toldBefore + 5);
    EXPECT_EQ(state.logbookStatus, adiUnderWay);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.adi"))));

    chosenDisk->release();
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_FALSE(files.exportWaits(ADIFExportFormat::adi));
    EXPECT_FALSE(files.backupWaits());
    EXPECT_EQ(files.outcomeCount(), toldBefore + 7);
    EXPECT_EQ(state.logbookStatus, "Saved a full local JSON logbook backup to " +
                                       isolatedText(u"backup.json") + ". Nothing was uploaded.");
    QFile exported(dir.filePath(QStringLiteral("out.adi")));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const auto parsed = ADILogbookImporter::parse(exported.readAll());
    ASSERT_TRUE(std::holds_alternative<ADIFImportPreview>(parsed));
    EXPECT_EQ(std::get<ADIFImportPreview>(parsed).contacts.size(), 1);
    QFile backup(dir.filePath(QStringLiteral("backup.json")));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(exactly(value(LocalLogbookStore::previewBackup(backup.readAll()))), exactly(stored()));
}

// A contact whose removal waits takes no edit; once removed, the page's actions are free and the removal
// told.
TEST_F(LogbookWriteQueue, AContactWhoseRemovalWaitsTakesNoEdit)
{
    const LocalQSO removed = seeded(QStringLiteral("K1ABC"), 1);
    const LocalQSO kept = seeded(QStringLiteral("N2XYZ"), 2);
    ASSERT_NO_FATAL_FAILURE(seedAndLoad({removed, kept}));

    auto disk = std::make_unique<test::QueueBlocker>(logbookQueue(controller.store()));
    controller.requestRemoval(removed.id);
    controller.confirmRemoval();
    controller.beginEditingLogbookContact(removed);
    EXPECT_FALSE(state.editingQSOID.has_value());
    disk->release();
    ASSERT_TRUE(logbook_test::settle(controller));

    EXPECT_EQ(told, QStringList{"remove K1ABC: Removed contact from the local logbook."});
    EXPECT_EQ(stored().size(), 1);
    controller.beginEditingLogbookContact(kept);
    EXPECT_EQ(state.editingQSOID, kept.id);
}

// The edited contact removed (its save pressed behind the removal): the removal ends the edit and is told,
// and the save that follows finds the contact gone without reopening anything.
TEST_F(LogbookWriteQueue, ARemovalOfTheEditedContactEndsTheEdit)
{
    const LocalQSO edited = seeded(QStringLiteral("K1ABC"), 1);
    const LocalQSO kept = seeded(QStringLiteral("N2XYZ"), 2);
    ASSERT_NO_FATAL_FAILURE(seedAndLoad({edited, kept}));

    controller.beginEditingLogbookContact(edited);
    auto disk = std::make_unique<test::QueueBlocker>(logbookQueue(controller.store()));
    controller.requestRemoval(edited.id);
    controller.confirmRemoval();
    state.editQSO.notes = QStringLiteral("typed");
    controller.saveEditedLogbookContact(edited.id);
    disk->release();
    ASSERT_TRUE(logbook_test::settle(controller));

    EXPECT_EQ(told, QStringList({"remove K1ABC: Removed contact from the local logbook.",
                                 "edit, form closed: Removed contact from the local logbook."}));
    EXPECT_FALSE(state.editingQSOID.has_value());
    EXPECT_FALSE(controller.editSaveInProgress());
    EXPECT_EQ(state.logbookStatus, message(LocalLogbookError::notFound));
    EXPECT_EQ(exactly(stored()), exactly({kept}));
    controller.beginEditingLogbookContact(kept);
    EXPECT_EQ(state.editingQSOID, kept.id);
}

// What killed writes left in a chosen folder goes with the next export there, whatever file they were
// writing and however young, once no write holds it (a write under way locks its temporary); no other file is
// touched.
TEST_F(LogbookWriteQueue, AnExportClearsTheFoldersStaleTemporaries)
{
    ASSERT_NO_FATAL_FAILURE(seedAndLoad({seeded(QStringLiteral("K1ABC"), 1)}));
    QTemporaryDir chosen;
    const auto temporaryOf = [&](const char* target) {
        return QFileInfo(DurableFiles::temporaryPathFor(chosen.filePath(QString::fromLatin1(target))))
            .fileName();
    };
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    struct Left {
        QString name;
        int ageMinutes;
        bool removed;
    };
    const Left left[] = {
        {temporaryOf("Velmo-Logbook-2024-01-01.adi"), 61, true},
        {temporaryOf("Velmo-Logbook-Backup-2024-01-01.json"), 600, true},
        {temporaryOf("today.adi"), 90, true},
        {temporaryOf("other.adx"), 1, true},                   // young, but no write holds it
        {QStringLiteral("notes.txt.tmp-") + uuid, 600, false}, // another program's form
        {QStringLiteral(".velmo-tmp-zzzzzzzz-") + uuid, 600, false},
        {QStringLiteral("velmo-tmp-0123abcd-") + uuid, 600, false},
    };
    for (const Left& file : left) {
        QFile made(chosen.filePath(file.name));
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.write("partial");
        ASSERT_TRUE(made.flush());
        ASSERT_TRUE(made.setFileTime(QDateTime::currentDateTime().addSecs(-60LL * file.ageMinutes),
                                     QFileDevice::FileModificationTime));
    }
    panels->answers = {chosen.filePath(QStringLiteral("today.adi"))};
    controller.files.exportLogbook(ADIFExportFormat::adi);
    ASSERT_TRUE(logbook_test::settle(controller));

    EXPECT_TRUE(QFile::exists(chosen.filePath(QStringLiteral("today.adi"))));
    for (const Left& file : left)
        EXPECT_EQ(QFile::exists(chosen.filePath(file.name)), !file.removed) << file.name.toStdString();
}

// A quit while an export or the backup is under way, the window's controller gone as the windows close: the
// process end does not wait for the read before the panel, and no panel or file follows it; a write already
// queued from the panel's answer is waited for, however long the disk holds it, and lands whole, with no
// temporary left. Nothing is told, since nobody is left to hear it.
TEST_F(LogbookWriteQueue, AQuitDuringAnExportEndsItsReadAndKeepsItsWrite)
{
    ASSERT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(LocalLogbookStore(path).merge(
        {seeded(QStringLiteral("K1ABC"), 1), seeded(QStringLiteral("W2XYZ"), 2)})));
    struct Press {
        const char* name;
        std::function<void(LogbookWindowController&)> press;
        std::function<qsizetype(const QByteArray&)> readBack; // contacts read, -1: refused
    };
    const auto count = [](const auto& parsed) -> qsizetype {
        if (const auto* preview = std::get_if<ADIFImportPreview>(&parsed))
            return preview->contacts.size();
        return -1;
    };
    const Press presses[] = {
        {"ADI export", [](auto& c) { c.files.exportLogbook(ADIFExportFormat::adi); },
         [&](const QByteArray& bytes) { return count(ADILogbookImporter::parse(bytes)); }},
        {"ADX export", [](auto& c) { c.files.exportLogbook(ADIFExportFormat::adx); },
         [&](const QByteArray& bytes) { return count(ADXLogbookImporter::parse(bytes)); }},
        {"JSON backup", [](auto& c) { c.files.exportLogbookBackup(); },
         [](const QByteArray& bytes) -> qsizetype {
             const auto preview = LocalLogbookStore::previewBackup(bytes);
             if (const auto* contacts = std::get_if<QList<LocalQSO>>(&preview))
                 return contacts->size();
             return -1;
         }},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.name);
        QTemporaryDir chosen;
        const QString target = chosen.filePath(QStringLiteral("chosen"));
        BackgroundWork::waitForWrites();
        const int writesBefore = BackgroundWork::unfinishedWrites();

        // Quit while the read runs: the read is not waited for, and it opens nothing once it ends.
        panels->requests.clear();
        panels->answers = {target};
        auto window =
            std::make_unique<LogbookWindowController>(LocalLogbookStore(path), [] { return QString(); });
        auto logbookDisk = std::make_unique<test::QueueBlocker>(logbookQueue(window->store()));
        press.press(*window);
        EXPECT_EQ(BackgroundWork::unfinishedWrites(), writesBefore + 1) << "the read counted as a write";
        window.reset();
        logbookDisk->release();
        BackgroundWork::waitForWrites();
        logbookQueue(LocalLogbookStore(path)).waitForDone();
        QCoreApplication::processEvents();
        EXPECT_TRUE(panels->requests.empty());
        EXPECT_EQ(QDir(chosen.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

        // Quit once the panel was answered, its write held by the disk: waited for, and the file whole.
        panels->answers = {target};
        window = std::make_unique<LogbookWindowController>(LocalLogbookStore(path), [] { return QString(); });
        auto chosenDisk = std::make_unique<test::QueueBlocker>(chosenFileQueue());
        press.press(*window);
        ASSERT_TRUE(test::waitUntil([&] { return BackgroundWork::unfinishedWrites() == writesBefore + 2; }));
        window.reset();
        EXPECT_FALSE(QFile::exists(target));
        chosenDisk->release();
        BackgroundWork::waitForWrites();
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(press.readBack(written.readAll()), 2);
        EXPECT_EQ(QDir(chosen.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("chosen")});
    }
}

} // namespace
} // namespace velmo::logbook_write_queue_test
