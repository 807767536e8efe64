#include "common/fake_file_panels.h"
#include "common/qt_printers.h"
#include "common/wait_until.h"
#include "logbook/adif/adif_export.h"
#include "logbook/adif/adif_import.h"
#include "logbook/adif/adx_import.h"
#include "logbook/file/logbook_json.h"
#include "logbook/file/logbook_write_lock.h"
#include "logbook/logbook_settle.h"
#include "logbook/logbook_window_controller.h"
#include "logbook_test_support.h"
#include "support/isolated_text.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace velmo::logbook_window_controller_test
{
namespace
{
using namespace logbook_test;
using namespace std::chrono_literals;

class LogbookController : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("logbook-v1.json"));
    std::shared_ptr<fakes::FakeFilePanels> panels = fakes::FakeFilePanels::install();
    LogbookWindowController controller{LocalLogbookStore(path), [] { return QStringLiteral("G90"); }};
    LogbookPageState& state = controller.state;

    void seed(const QList<LocalQSO>& contacts)
    {
        ASSERT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(LocalLogbookStore(path).merge(contacts)));
    }
    QByteArray fileBytes() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

TEST_F(LogbookController, LoadsOnceAndCountsContactsInTheStatus)
{
    controller.windowAppeared();
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_EQ(state.logbookStatus, "Loaded 0 local contacts.");
    seed({contact()});
    controller.windowAppeared(); // the first appearance already loaded
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_TRUE(state.logbookContacts.isEmpty());
    controller.reloadLogbook();
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_EQ(state.logbookStatus, "Loaded 1 local contact.");
    seed({contact(QStringLiteral("N2ABC"))});
    controller.reloadLogbook();
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_EQ(state.logbookStatus, "Loaded 2 local contacts.");
}

TEST_F(LogbookController, SavingKeepsFrequencyAndModeForTheNextContact)
{
    state.qso.callsign = QStringLiteral("k1abc");
    state.qso.frequencyMHz = QStringLiteral("7.074");
    state.qso.mode = QSOMode::ft8;
    state.qso.sentReport = QStringLiteral("-10");
    state.qso.receivedReport = QStringLiteral("-12");
    state.qso.notes = QStringLiteral("first");
    controller.saveLogbookContact();
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_EQ(state.logbookStatus, "Saved contact locally. Nothing was sent to the radio.");
    ASSERT_EQ(state.logbookContacts.size(), 1);
    EXPECT_EQ(state.logbookContacts[0].callsign, "K1ABC");
    EXPECT_EQ(state.logbookContacts[0].radioModel, "G90");
    EXPECT_TRUE(state.qso.callsign.isEmpty() && state.qso.sentReport.isEmpty() &&
                state.qso.receivedReport.isEmpty() && state.qso.notes.isEmpty());
    EXPECT_EQ(state.qso.frequencyMHz, "7.074");
    EXPECT_EQ(state.qso.mode, QSOMode::ft8);
}

TEST_F(LogbookController, DraftsFromOperatingPages)
{
    QSignalSpy pageRequests(&controller, &LogbookWindowController::logbookPageRequested);
    controller.prepareLogbookDraft(QStringLiteral("ja1abc"), std::nullopt, QStringLiteral("FT4"),
                                   QStringLiteral("Validated FT4 receive message"));
    EXPECT_EQ(state.qso.callsign, "JA1ABC");
    EXPECT_EQ(state.qso.mode, QSOMode::ft4);
    EXPECT_TRUE(state.qso.frequencyMHz.isEmpty());
    EXPECT_EQ(state.qso.notes,
              "Source: Validated FT4 receive message. Confirm the QSO, dial frequency and reports "
              "before saving.");
    EXPECT_EQ(state.logbookStatus,
              "Unsaved draft prepared from Validated FT4 receive message. Reception or a "
              "cluster spot does not establish a QSO.");
    controller.saveLogbookContact();
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_EQ(state.logbookStatus, message(LocalLogbookError::invalidFrequency));
    EXPECT_EQ(state.qso.callsign, "JA1ABC");

    controller.prepareLogbookDraft(QStringLiteral("dl1xyz"), 14'074'000, QStringLiteral("USB"),
                                   QStringLiteral("Cluster spot from W1AW"));
    EXPECT_EQ(state.logbookStatus, "An unsaved draft for " + isolatedText(u"JA1ABC") +
                                       " is open. Save or clear it before preparing " +
                                       isolatedText(u"dl1xyz") + ".");
    controller.clearDraft();
    controller.prepareLogbookDraft(QStringLiteral("dl1xyz"), 14'074'000, QStringLiteral("USB"),
                                   QStringLiteral("Cluster spot from W1AW"));
    EXPECT_EQ(state.qso.mode, QSOMode::other);
    EXPECT_EQ(state.qso.frequencyMHz, "14.074000");
    EXPECT_EQ(pageRequests.size(), 3);
    EXPECT_TRUE(LocalLogbookStore(path).load().index() == 0 && !QFile::exists(path)); // nothing saved
}

TEST_F(LogbookController, EditingAnImportedOtherContact)
{
    LocalQSO imported = contact(QStringLiteral("VK3AA"));
    imported.mode = QSOMode::other;
    imported.originalADIFMode = QStringLiteral("MFSK");
    imported.originalADIFSubmode = QStringLiteral("Q65");
    seed({imported});
    controller.reloadLogbook();
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_EQ(LogbookWindowController::displayedQSOMode(state.logbookContacts[0]), "MFSK/Q65");

    controller.beginEditingLogbookContact(state.logbookContacts[0]);
    EXPECT_EQ(state.logbookStatus, "Editing VK3AA. No change has been saved yet.");
    state.editQSO.notes = QStringLiteral("kept");
    controller.saveEditedLogbookContact(imported.id);
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_EQ(state.logbookContacts[0].originalADIFMode, QStringLiteral("MFSK"));
    EXPECT_EQ(state.logbookContacts[0].notes, "kept");

    const QByteArray before = fileBytes();
    controller.beginEditingLogbookContact(state.logbookContacts[0]);
    state.editQSO.notes = QStringLiteral("not saved");
    controller.cancelEdit();
    EXPECT_EQ(state.logbookStatus, "Edit cancelled. The saved contact was not changed.");
    EXPECT_EQ(fileBytes(), before);

    controller.beginEditingLogbookContact(state.logbookContacts[0]);
    state.editQSO.mode = QSOMode::ft8;
    state.editQSO.frequencyMHz = QStringLiteral("14,074");
    controller.saveEditedLogbookContact(imported.id);
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_EQ(state.logbookStatus, message(LocalLogbookError::invalidFrequency));
    EXPECT_TRUE(state.editingQSOID.has_value()); // the form stays open
    state.editQSO.frequencyMHz = QStringLiteral("14.074");
    controller.saveEditedLogbookContact(imported.id);
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_EQ(state.logbookContacts[0].mode, QSOMode::ft8);
    EXPECT_FALSE(state.logbookContacts[0].originalADIFMode.has_value());
    EXPECT_EQ(state.logbookStatus, "Updated contact locally. Nothing was sent to the radio.");
}

TEST_F(LogbookController, RemovalOnlyAfterConfirmation)
{
    seed(contacts(2));
    controller.reloadLogbook();
    ASSERT_TRUE(logbook_test::settle(controller));
    const QUuid id = state.logbookContacts[0].id;
    controller.requestRemoval(id);
    EXPECT_TRUE(state.showQSODeleteConfirmation);
    controller.dismissRemoval();
    EXPECT_EQ(state.logbookContacts.size(), 2);
    controller.requestRemoval(id);
    controller.confirmRemoval();
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_EQ(state.logbookContacts.size(), 1);
    EXPECT_EQ(state.logbookStatus, "Removed contact from the local logbook.");
    EXPECT_FALSE(state.pendingQSODelete.has_value());
}

TEST_F(LogbookController, FiltersReturnToTheFirstPage)
{
    seed(contacts(250));
    controller.reloadLogbook();
    ASSERT_TRUE(logbook_test::settle(controller));
    controller.showPage(7);
    const LogbookView clamped = controller.view();
    EXPECT_EQ(clamped.page.index, 2);
    EXPECT_EQ(clamped.page.firstOrdinal, 201);
    EXPECT_EQ(clamped.page.lastOrdinal, 250);
    controller.setSearchText(QStringLiteral("K1"));
    EXPECT_EQ(state.logbookPageIndex, 0);
    EXPECT_TRUE(controller.view().clearFiltersShown);
    controller.clearFilters();
    EXPECT_FALSE(controller.view().clearFiltersShown);
    controller.findDecodedCallInLogbook(QStringLiteral("K12AB"));
    EXPECT_TRUE(controller.view().lookupSentenceShown);
    EXPECT_EQ(controller.view().matchingCount, 1);
}

// Radio choices sort as macOS's standard comparison does: letters without regard to case, digit runs
// by their value; the same name in two cases keeps a fixed order.
TEST_F(LogbookController, RadioChoicesSortCaseInsensitivelyWithNumbersByValue)
{
    const struct {
        QStringList radios;
        QStringList sorted;
    } cases[] = {
        {{"g90", "G90", "ic-705", "IC-7300", "yaesu", "Elecraft"},
         {"Elecraft", "G90", "g90", "ic-705", "IC-7300", "yaesu"}},
        {{"Rig 10", "rig 9", "Rig 100", ""}, {"", "rig 9", "Rig 10", "Rig 100"}},
        {{"b", "A", "a", "B"}, {"A", "a", "B", "b"}},
    };
    for (const auto& c : cases) {
        state.logbookContacts.clear();
        for (const QString& radio : c.radios) {
            LocalQSO qso = contact();
            qso.radioModel = radio;
            state.logbookContacts.append(qso);
        }
        EXPECT_EQ(controller.view().radioChoices, c.sorted)
            << qPrintable(c.radios.join(u'|')) << " gave "
            << qPrintable(controller.view().radioChoices.join(u'|'));
    }
}

// A file of many made-up field names shows the first ones and how many more were skipped.
TEST_F(LogbookController, ADIFPreviewCountsTheIgnoredNamesItDoesNotList)
{
    QByteArray adi =
        std::get<QByteArray>(ADIFLogbookExporter::exportContacts({contact()}, ADIFExportFormat::adi));
    QByteArray unknown;
    for (int i = 0; i < 1'000; ++i)
        unknown += "<APP_X_" + QByteArray::number(i).rightJustified(4, '0') + ":0>";
    adi.replace("<EOR>", unknown + "<EOR>");
    writeFile(QStringLiteral("many.adi"), adi);
    panels->answers.push_back(dir.filePath(QStringLiteral("many.adi")));
    controller.files.previewADIFImport(ADIFExportFormat::adi);
    ASSERT_TRUE(test::waitUntil([&] { return !state.adifPreview.contacts.isEmpty(); }))
        << qPrintable(state.logbookStatus);
    ASSERT_EQ(state.adifPreview.ignoredFieldNames.size(), IgnoredFieldNames::listed);
    EXPECT_EQ(LogbookFileController::ignoredFieldsLine(state.adifPreview.ignoredFieldNames,
                                                       state.adifPreview.moreIgnoredFieldCount),
              QStringLiteral("Ignored fields: ") +
                  state.adifPreview.ignoredFieldNames.join(QStringLiteral(", ")) +
                  QString::fromUtf8(", \u2026and 980 more"));
    EXPECT_EQ(LogbookFileController::ignoredFieldsLine({QStringLiteral("QSL_SENT")}, 0),
              "Ignored fields: QSL_SENT");
}

// A chosen file over the limit is refused with its reader's size sentence, and a FIFO with the read-failure
// sentence, without waiting for a writer. The ADIF readers take as much as an export may write, more than a
// logbook or backup holds.
TEST_F(LogbookController, PreviewsRefuseOversizeFilesAndWhatIsNotAFile)
{
    QFile big(dir.filePath(QStringLiteral("big.bin")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(LocalLogbookStore::maximumBytes + 1));
    big.close();
    QFile bigADIF(dir.filePath(QStringLiteral("big-adif.bin")));
    ASSERT_TRUE(bigADIF.open(QIODevice::WriteOnly) && bigADIF.resize(ADIFLogbookExporter::maximumBytes + 1));
    bigADIF.close();
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        std::function<void()> start;
        QString status;
    } cases[] = {
        {bigADIF.fileName(), [&] { controller.files.previewADIFImport(ADIFExportFormat::adi); },
         "ADI file exceeds 20 MB. No contacts were imported."},
        {bigADIF.fileName(), [&] { controller.files.previewADIFImport(ADIFExportFormat::adx); },
         "ADX file exceeds 20 MB. No contacts were imported."},
        // Over the logbook's limit but within the reader's: read whole and parsed.
        {big.fileName(), [&] { controller.files.previewADIFImport(ADIFExportFormat::adi); },
         "No ADI QSO records were found. Nothing was imported."},
        {big.fileName(), [&] { controller.files.previewLogbookBackup(); },
         "The JSON backup " + isolatedText(u"big.bin") + " exceeds 10 MB. No contacts were imported."},
        {fifo, [&] { controller.files.previewADIFImport(ADIFExportFormat::adx); },
         "Could not read ADX file. No contacts were imported."},
        {fifo, [&] { controller.files.previewLogbookBackup(); },
         "Could not read JSON backup. No contacts were imported."},
    };
    for (const auto& c : cases) {
        panels->answers.push_back(c.path);
        c.start();
        EXPECT_TRUE(test::waitUntil([&] { return state.logbookStatus == c.status; }))
            << "expected \"" << qPrintable(c.status) << "\", last seen \"" << qPrintable(state.logbookStatus)
            << "\"";
    }
}

// A backup the preview refuses is named in the refusal, as the file it is about; the operator's logbook is
// neither named nor changed.
TEST_F(LogbookController, ABackupRefusalNamesTheBackup)
{
    seed({contact(QStringLiteral("W1AW"))});
    const QByteArray logbook = fileBytes();
    const QByteArray good = LogbookJSON::encodeFile({contact()});
    QByteArray spacedMode = good;
    spacedMode.replace("\"FT8\"", "\"FT8 \"");
    QByteArray newerSchema = good;
    newerSchema.replace("\"schemaVersion\" : 2", "\"schemaVersion\" : 3");
    QByteArray changedNote = good;
    changedNote.replace("\"notes\" : \"\"", "\"notes\" : \"changed\"");
    LocalQSO shortCall = contact(QStringLiteral("K1"));
    // A character no file can carry in a contact's field names that contact and field, whether the file holds
    // it as UTF-8 (U+FFFE) or as an escape of half a surrogate pair; elsewhere such half is no JSON text.
    const auto withNotes = [this](const char* notes) {
        LocalQSO noted = contact(QStringLiteral("K2ABC"));
        noted.notes = QStringLiteral("NOTED");
        return LogbookJSON::encodeFile({contact(), noted}).replace("NOTED", notes);
    };
    QByteArray unknownHalf = good;
    unknownHalf.replace("\"notes\" : \"\"", "\"notes\" : \"\", \"extra\" : \"\\ud800\"");
    const struct {
        const char* name;
        QByteArray bytes;
        QString refusal; // after the backup's name
    } cases[] = {
        {"mode FT8 and a space.json", spacedMode, " is invalid. No contacts were imported."},
        {"schema 3.json", newerSchema, " has an unsupported format version. No contacts were imported."},
        {"changed note.json", changedNote, " is invalid. No contacts were imported."},
        {"short call.json", LogbookJSON::encodeFile({contact(), shortCall}),
         " is invalid: contact 2, in its callsign. No contacts were imported."},
        {"fffe.json", withNotes("\xef\xbf\xbe"),
         " is invalid: contact 2, in its notes. No contacts were imported."},
        {"high half.json", withNotes("a\\ud800b"),
         " is invalid: contact 2, in its notes. No contacts were imported."},
        {"low half.json", withNotes("\\udc00"),
         " is invalid: contact 2, in its notes. No contacts were imported."},
        {"half elsewhere.json", unknownHalf, " is invalid. No contacts were imported."},
        // A name that would turn the sentence around is set apart.
        {"\u202ekcab.json", spacedMode, " is invalid. No contacts were imported."},
    };
    ASSERT_NE(spacedMode, good);
    ASSERT_NE(newerSchema, good);
    ASSERT_NE(changedNote, good);
    ASSERT_NE(unknownHalf, good);
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        writeFile(name, c.bytes);
        panels->answers.push_back(dir.filePath(name));
        controller.files.previewLogbookBackup();
        const QString expected = "The JSON backup " + isolatedText(name) + c.refusal;
        EXPECT_TRUE(test::waitUntil([&] { return state.logbookStatus == expected; }))
            << "expected \"" << qPrintable(expected) << "\", last seen \"" << qPrintable(state.logbookStatus)
            << "\"";
        EXPECT_TRUE(state.backupPreview.contacts.isEmpty()) << c.name;
    }
    EXPECT_EQ(fileBytes(), logbook);
}

TEST_F(LogbookController, ADIFImportPreviewAndMerge)
{
    QList<LocalQSO> six = contacts(6);
    writeFile(QStringLiteral("six.adi"),
              std::get<QByteArray>(ADIFLogbookExporter::exportContacts(six, ADIFExportFormat::adi)));
    panels->answers.push_back(dir.filePath(QStringLiteral("six.adi")));
    controller.files.previewADIFImport(ADIFExportFormat::adi);
    ASSERT_TRUE(test::waitUntil([&] { return !state.adifPreview.contacts.isEmpty(); }));
    EXPECT_EQ(state.adifPreview.fileName, isolatedText(u"six.adi"));
    EXPECT_EQ(state.logbookStatus,
              "ADI preview ready. Review the contacts, then select Import reviewed contacts.");
    const QStringList lines = LogbookFileController::previewLines(state.adifPreview.contacts);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[5], QString::fromUtf8("\u2026and 1 more"));
    EXPECT_EQ(lines[0], "K5AB · 2024-01-01 00:05 UTC · 14.074000 MHz · FT8 · G90");

    // A logbook that holds one of them with another note under the same id refuses the merge; the preview
    // stays.
    LocalQSO conflicting = state.adifPreview.contacts[0];
    conflicting.notes = QStringLiteral("other");
    seed({conflicting});
    controller.files.commitADIFImport();
    ASSERT_TRUE(logbook_test::settle(controller));
    ASSERT_TRUE(test::waitUntil([&] { return !controller.logbookImportInProgress(); }));
    EXPECT_EQ(state.logbookStatus, message(LocalLogbookError::conflictingContact));
    EXPECT_EQ(state.adifPreview.contacts.size(), 6);

    // One new contact, nothing known.
    QFile::remove(path);
    writeFile(QStringLiteral("one.adx"),
              std::get<QByteArray>(ADIFLogbookExporter::exportContacts({contact()}, ADIFExportFormat::adx)));
    panels->answers.push_back(dir.filePath(QStringLiteral("one.adx")));
    controller.files.previewADIFImport(ADIFExportFormat::adi);
    EXPECT_TRUE(state.adifPreview.contacts.isEmpty()); // cleared as soon as the request is made
    ASSERT_TRUE(test::waitUntil([&] {
        return state.logbookStatus.startsWith(u"ADI record") || state.logbookStatus.contains(u"malformed");
    }));
    panels->answers.push_back(dir.filePath(QStringLiteral("one.adx")));
    controller.files.previewADIFImport(ADIFExportFormat::adx);
    ASSERT_TRUE(test::waitUntil([&] { return !state.adifPreview.contacts.isEmpty(); }));
    controller.files.commitADIFImport();
    ASSERT_TRUE(logbook_test::settle(controller));
    controller.files.commitADIFImport(); // a second press starts nothing
    ASSERT_TRUE(logbook_test::settle(controller));
    ASSERT_TRUE(test::waitUntil([&] { return !controller.logbookImportInProgress(); }));
    EXPECT_EQ(state.logbookStatus,
              "Imported 1 ADX contact; skipped 0 identical contacts. Nothing was uploaded.");
    EXPECT_EQ(state.logbookContacts.size(), 1);
    EXPECT_TRUE(state.adifPreview.contacts.isEmpty());
}

TEST_F(LogbookController, StalePreviewIsDropped)
{
    writeFile(QStringLiteral("one.adi"),
              std::get<QByteArray>(ADIFLogbookExporter::exportContacts({contact()}, ADIFExportFormat::adi)));
    panels->answers.push_back(dir.filePath(QStringLiteral("one.adi")));
    controller.files.previewADIFImport(ADIFExportFormat::adi);
    // A backup preview requested before the ADIF panel has answered makes its file stale: it is not read,
    // and nothing says it is being checked. The backup's panel is cancelled.
    controller.files.previewLogbookBackup();
    ASSERT_TRUE(
        test::waitUntil([&] { return panels->requests.size() == 2 && logbook_test::idle(controller); }));
    QDeadlineTimer settle(500);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(state.adifPreview.contacts.isEmpty());
    EXPECT_EQ(state.logbookStatus, "Contacts are stored on this Mac only.");
}

// A preview press clears both previews at once, and what the line said of them goes with them: whatever the
// new panel then answers (cancelled, a file that cannot be read), the line never says a preview is ready, or
// tells the operator to import one, once no preview is shown. It says what the new press came to, or
// nothing: the last outcome, heard as it came, is not told again as the newest.
TEST_F(LogbookController, WhatTheLineSaysOfAPreviewGoesWithThePreview)
{
    seed({contact()});
    controller.reloadLogbook();
    ASSERT_TRUE(logbook_test::settle(controller));
    const QString loaded = QStringLiteral("Loaded 1 local contact.");
    ASSERT_EQ(state.logbookStatus, loaded);
    writeFile(QStringLiteral("one.adi"),
              std::get<QByteArray>(ADIFLogbookExporter::exportContacts({contact()}, ADIFExportFormat::adi)));
    writeFile(QStringLiteral("one.adx"),
              std::get<QByteArray>(ADIFLogbookExporter::exportContacts({contact()}, ADIFExportFormat::adx)));
    writeFile(QStringLiteral("backup.json"), std::get<QByteArray>(LocalLogbookStore(path).exportBackup()));
    writeFile(QStringLiteral("broken.adi"), "<EOH><CALL:9>K1");

    enum class Kind { adi, adx, backup };
    const auto press = [&](Kind kind) {
        if (kind == Kind::backup)
            controller.files.previewLogbookBackup();
        else
            controller.files.previewADIFImport(kind == Kind::adi ? ADIFExportFormat::adi
                                                                 : ADIFExportFormat::adx);
    };
    const auto shown = [&] {
        return !state.adifPreview.contacts.isEmpty() || !state.backupPreview.contacts.isEmpty();
    };
    const struct {
        const char* name;
        Kind first;
        const char* file;
        const char* ready;
        Kind second;
        const char* secondAnswer; // nothing: the panel cancelled, and the line says nothing new
    } cases[] = {
        {"ADI, then ADI cancelled", Kind::adi, "one.adi",
         "ADI preview ready. Review the contacts, then select Import reviewed contacts.", Kind::adi, nullptr},
        {"ADX, then ADX cancelled", Kind::adx, "one.adx",
         "ADX preview ready. Review the contacts, then select Import reviewed contacts.", Kind::adx, nullptr},
        {"backup, then backup cancelled", Kind::backup, "backup.json",
         "Backup preview ready. Review the contacts, then select Import reviewed backup.", Kind::backup,
         nullptr},
        {"ADI, then backup cancelled", Kind::adi, "one.adi",
         "ADI preview ready. Review the contacts, then select Import reviewed contacts.", Kind::backup,
         nullptr},
        {"backup, then ADX cancelled", Kind::backup, "backup.json",
         "Backup preview ready. Review the contacts, then select Import reviewed backup.", Kind::adx,
         nullptr},
        {"ADI, then an ADI file that cannot be read", Kind::adi, "one.adi",
         "ADI preview ready. Review the contacts, then select Import reviewed contacts.", Kind::adi,
         "broken.adi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panels->answers = {dir.filePath(QString::fromUtf8(c.file))};
        press(c.first);
        ASSERT_TRUE(test::waitUntil(shown));
        ASSERT_EQ(state.logbookStatus, QString::fromUtf8(c.ready));

        panels->holding = true;
        press(c.second);
        ASSERT_TRUE(test::waitUntil([&] { return panels->held() == 1; }));
        EXPECT_FALSE(shown());
        EXPECT_EQ(state.logbookStatus, QString()) << "at once, while the new panel asks";
        panels->holding = false;
        panels->answerHeld(c.secondAnswer ? std::optional(dir.filePath(QString::fromUtf8(c.secondAnswer)))
                                          : std::nullopt);
        if (c.secondAnswer) {
            // Its refusal.
            ASSERT_TRUE(test::waitUntil([&] {
                return !state.logbookStatus.isEmpty() && !state.logbookStatus.startsWith(u"Checking");
            })) << state.logbookStatus.toStdString();
        } else {
            ASSERT_TRUE(logbook_test::settle(controller));
            QCoreApplication::processEvents();
            EXPECT_EQ(state.logbookStatus, QString());
        }
        EXPECT_FALSE(shown());
        // Import reviewed contacts and its backup twin have nothing to act on, and the line says so by
        // saying nothing of them.
        EXPECT_FALSE(state.logbookStatus.contains(u"Import reviewed"));
    }
}

// "… is still under way." gives back the sentence before it only while that one still holds: a preview
// cleared meanwhile, or an edit ended by a read of the logbook, is not said again, and neither is the last
// outcome, heard as it came: the line says nothing.
TEST_F(LogbookController, ASentenceGivenBackAfterAPressUnderWayStillHolds)
{
    seed({contact(), contact(QStringLiteral("N2ABC"))});
    controller.reloadLogbook();
    ASSERT_TRUE(logbook_test::settle(controller));
    writeFile(QStringLiteral("one.adi"),
              std::get<QByteArray>(ADIFLogbookExporter::exportContacts({contact()}, ADIFExportFormat::adi)));
    panels->answers = {dir.filePath(QStringLiteral("one.adi"))};
    controller.files.previewADIFImport(ADIFExportFormat::adi);
    ASSERT_TRUE(test::waitUntil([&] { return !state.adifPreview.contacts.isEmpty(); }));

    // Export ADI… asks where to save; pressed again, the line says it is under way over the instruction.
    panels->holding = true;
    controller.files.exportLogbook(ADIFExportFormat::adi);
    ASSERT_TRUE(test::waitUntil([&] { return panels->held() == 1; }));
    controller.files.exportLogbook(ADIFExportFormat::adi);
    EXPECT_EQ(state.logbookStatus, "The ADI export is still under way.");
    // Preview JSON backup… pressed meanwhile clears the ADIF preview; its panel asks too.
    controller.files.previewLogbookBackup();
    ASSERT_TRUE(test::waitUntil([&] { return panels->held() == 2; }));
    EXPECT_EQ(state.logbookStatus, "The ADI export is still under way.");
    panels->answerHeld(std::nullopt); // the export's
    ASSERT_TRUE(test::waitUntil([&] { return state.logbookStatus != "The ADI export is still under way."; }));
    EXPECT_EQ(state.logbookStatus, QString());
    panels->answerHeld(std::nullopt); // the backup preview's
    ASSERT_TRUE(logbook_test::settle(controller));

    // An edit open, its contact removed elsewhere: the export's read of the logbook ends the edit, and with
    // it "Editing …", though the export's panel is then cancelled and tells nothing.
    controller.beginEditingLogbookContact(state.logbookContacts[0]);
    ASSERT_TRUE(state.logbookStatus.startsWith(u"Editing"));
    ASSERT_TRUE(
        std::holds_alternative<QList<LocalQSO>>(LocalLogbookStore(path).remove(state.logbookContacts[0].id)));
    controller.files.exportLogbook(ADIFExportFormat::adi);
    ASSERT_TRUE(test::waitUntil([&] { return panels->held() == 1; }));
    EXPECT_FALSE(state.editingQSOID);
    EXPECT_EQ(state.logbookStatus, QString());
    panels->answerHeld(std::nullopt);
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_EQ(state.logbookStatus, QString());
    panels->holding = false;
}

// A logbook file holding control characters (taken in by an earlier build) is not stuck: each export's
// refusal names the contact and the field, the edit form holds the value as stored, and once edited the
// exports go through and read back whole.
TEST_F(LogbookController, AControlCharacterTheExportsRefuseIsFoundAndEditedAway)
{
    LocalQSO inRadio = contact(QStringLiteral("K1ABC"), utc(2024, 3, 1, 14, 5));
    inRadio.radioModel = QStringLiteral("G90\x1b");
    LocalQSO inNotes = contact(QStringLiteral("DL1XYZ"), utc(2024, 2, 1, 9, 30));
    inNotes.notes = QStringLiteral("first\tsecond");
    // The file as an earlier build wrote it: the contact rules let any character into both fields.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            LogbookJSON::encodeFile({inRadio, contact(QStringLiteral("W1AW"), utc(2024, 1, 1)), inNotes}));
    }
    controller.reloadLogbook();
    ASSERT_TRUE(logbook_test::settle(controller));
    ASSERT_EQ(state.logbookContacts.size(), 3);

    const auto exportRefusal = [&](ADIFExportFormat format) {
        controller.files.exportLogbook(format);
        EXPECT_TRUE(logbook_test::settle(controller));
        EXPECT_TRUE(panels->requests.empty()); // no panel for what the file cannot hold
        return state.logbookStatus;
    };
    const auto edit = [&](const QString& callsign, auto change) {
        const auto found = std::find_if(state.logbookContacts.begin(), state.logbookContacts.end(),
                                        [&](const LocalQSO& c) { return c.callsign == callsign; });
        ASSERT_NE(found, state.logbookContacts.end());
        const LocalQSO stored = *found;
        controller.beginEditingLogbookContact(stored);
        // The form holds the value as stored, control character included, for the operator to remove.
        EXPECT_EQ(state.editQSO.radioModel, stored.radioModel);
        EXPECT_EQ(state.editQSO.notes, stored.notes);
        change(state.editQSO);
        controller.saveEditedLogbookContact(stored.id);
        ASSERT_TRUE(logbook_test::settle(controller));
        EXPECT_FALSE(state.editingQSOID.has_value()) << qPrintable(state.logbookStatus);
    };

    EXPECT_EQ(exportRefusal(ADIFExportFormat::adi),
              "A contact has a control character ADI cannot represent: " + isolatedText(u"K1ABC") +
                  " at 2024-03-01 14:05 UTC, in its "
                  "radio note. Edit the radio note. No file was exported.");
    EXPECT_EQ(exportRefusal(ADIFExportFormat::adx),
              "A contact contains a control character that ADX cannot carry: " + isolatedText(u"K1ABC") +
                  " at 2024-03-01 14:05 UTC, in "
                  "its radio note. Edit the radio note. No file was exported.");
    edit(QStringLiteral("K1ABC"), [](LocalQSOInput& input) { input.radioModel.remove(u'\x1b'); });
    EXPECT_EQ(exportRefusal(ADIFExportFormat::adx),
              "A contact contains a control character that ADX cannot carry: " + isolatedText(u"DL1XYZ") +
                  " at 2024-02-01 09:30 UTC, in "
                  "its notes. Edit the notes. No file was exported.");
    edit(QStringLiteral("DL1XYZ"), [](LocalQSOInput& input) { input.notes.replace(u'\t', u' '); });

    const QList<LocalQSO> edited = state.logbookContacts;
    for (const ADIFExportFormat format : {ADIFExportFormat::adi, ADIFExportFormat::adx}) {
        const QString name = QStringLiteral("edited.") + ADIFExportFormats::filenameExtension(format);
        panels->answers.push_back(dir.filePath(name));
        controller.files.exportLogbook(format);
        ASSERT_TRUE(logbook_test::settle(controller));
        ASSERT_TRUE(test::waitUntil([&] { return state.logbookStatus.startsWith(u"Exported"); }))
            << qPrintable(state.logbookStatus);
        EXPECT_EQ(state.logbookStatus,
                  QStringLiteral("Exported 3 contacts as %1 to %2. Nothing was uploaded.")
                      .arg(ADIFExportFormats::rawValue(format), isolatedText(name)));
        state.logbookStatus.clear();
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QList<LocalQSO> back = format == ADIFExportFormat::adi
                                         ? value(ADILogbookImporter::parse(bytes)).contacts
                                         : value(ADXLogbookImporter::parse(bytes)).contacts;
        EXPECT_EQ(value(LocalLogbookStore(path).merge(back)).skippedCount, 3);
    }
    EXPECT_EQ(edited[0].radioModel, "G90"); // newest first
    EXPECT_EQ(edited[1].notes, "first second");
}

TEST_F(LogbookController, ExportBackupAndRestoreThroughThePanels)
{
    LocalQSO unicode = contact(QStringLiteral("F5ABC"));
    unicode.notes = QString::fromUtf8("tr\u00e8s bien");
    seed({unicode, contact(QStringLiteral("K1ABC"), utc(2023, 1, 1))});
    controller.reloadLogbook();
    ASSERT_TRUE(logbook_test::settle(controller));
    const QList<LocalQSO> original = state.logbookContacts;

    panels->answers.push_back(dir.filePath(QStringLiteral("out.adi")));
    controller.files.exportLogbook(ADIFExportFormat::adi);
    ASSERT_TRUE(logbook_test::settle(controller));
    // No panel for what ADI cannot hold; the refusal names the contact and its field.
    EXPECT_TRUE(
        state.logbookStatus.startsWith("A contact has non-ASCII notes: " + isolatedText(u"F5ABC") + " at "))
        << qPrintable(state.logbookStatus);
    EXPECT_TRUE(state.logbookStatus.endsWith(
        QStringLiteral(", in its notes. Use Unicode ADX export to preserve them.")));
    EXPECT_TRUE(panels->requests.empty());
    panels->answers.clear();
    panels->answers.push_back(dir.filePath(QStringLiteral("out.adx")));
    controller.files.exportLogbook(ADIFExportFormat::adx);
    ASSERT_TRUE(logbook_test::settle(controller));
    ASSERT_TRUE(test::waitUntil([&] { return state.logbookStatus.startsWith(u"Exported"); }));
    EXPECT_EQ(state.logbookStatus,
              "Exported 2 contacts as ADX to " + isolatedText(u"out.adx") + ". Nothing was uploaded.");
    EXPECT_TRUE(panels->requests.back().request.suggestedName.startsWith(u"Velmo-Logbook-"));
    EXPECT_TRUE(panels->requests.back().request.suggestedName.endsWith(u".adx"));

    panels->answers.push_back(dir.filePath(QStringLiteral("backup.json")));
    controller.files.exportLogbookBackup();
    ASSERT_TRUE(logbook_test::settle(controller));
    ASSERT_TRUE(test::waitUntil([&] { return state.logbookStatus.startsWith(u"Saved a full"); }));

    // Restore into an empty logbook.
    QFile::remove(path);
    controller.reloadLogbook();
    ASSERT_TRUE(logbook_test::settle(controller));
    panels->answers.push_back(dir.filePath(QStringLiteral("backup.json")));
    controller.files.previewLogbookBackup();
    ASSERT_TRUE(test::waitUntil([&] { return !state.backupPreview.contacts.isEmpty(); }));
    controller.files.commitLogbookBackup();
    ASSERT_TRUE(logbook_test::settle(controller));
    ASSERT_TRUE(test::waitUntil(
        [&] { return state.backupPreview.contacts.isEmpty() && !controller.logbookImportInProgress(); }));
    EXPECT_EQ(state.logbookStatus,
              "Imported 2 backup contacts; skipped 0 identical contacts. Nothing was uploaded.");
    EXPECT_EQ(state.logbookContacts, original);
}

// The add and edit forms keep the time to the millisecond; the file holds whole seconds. What the page shows
// and works on after a save is what the file holds, so the logbook's own export or backup, read back in, is
// the same contact again.
class LogbookRoundTrip : public LogbookController
{
  protected:
    const QDateTime formTime = utc(2024, 3, 1, 14, 5, 7).addMSecs(345);

    void saveFromTheForm(const QString& call, const QString& notes = {})
    {
        state.qso.startedAt = formTime;
        state.qso.notes = notes;
        state.qso.callsign = call;
        state.qso.frequencyMHz = QStringLiteral("14.074");
        state.qso.mode = QSOMode::ft8;
        state.qso.sentReport = QStringLiteral("-10");
        state.qso.receivedReport = QStringLiteral("-12");
        controller.saveLogbookContact();
        ASSERT_TRUE(logbook_test::settle(controller));
        ASSERT_EQ(state.logbookStatus, "Saved contact locally. Nothing was sent to the radio.");
        expectThePageShowsTheFile();
    }
    void expectThePageShowsTheFile()
    {
        const QList<LocalQSO> decoded = value(LocalLogbookStore::previewBackup(fileBytes()));
        EXPECT_EQ(exactly(state.logbookContacts), exactly(decoded));
        EXPECT_EQ(exactly(value(controller.store().load())), exactly(decoded));
    }
    // Writes `contacts` as the logbook file, within 20,000 bytes of its limit, and loads it.
    QByteArray loadNearlyFullLogbook(const QList<LocalQSO>& contacts)
    {
        const QByteArray file = LogbookJSON::encodeFile(contacts);
        EXPECT_LE(file.size(), LocalLogbookStore::maximumBytes);
        EXPECT_GT(file.size(), LocalLogbookStore::maximumBytes - 20'000);
        writeFile(QStringLiteral("logbook-v1.json"), file);
        controller.reloadLogbook();
        EXPECT_TRUE(logbook_test::settle(controller));
        return file;
    }
    void waitForStatus(const QString& start)
    {
        ASSERT_TRUE(test::waitUntil([&] { return state.logbookStatus.startsWith(start); }))
            << "waited for \"" << qPrintable(start) << "\", last seen \"" << qPrintable(state.logbookStatus)
            << "\"";
    }
    // "Preview ADI import…" of `file` and, once it shows contacts, "Import reviewed contacts".
    void previewAndImport(const QString& file, ADIFExportFormat format)
    {
        panels->answers.push_back(file);
        controller.files.previewADIFImport(format);
        ASSERT_TRUE(test::waitUntil([&] { return !state.adifPreview.contacts.isEmpty(); }))
            << qPrintable(state.logbookStatus);
        controller.files.commitADIFImport();
        ASSERT_TRUE(logbook_test::settle(controller));
    }
    // "Export ADI…" into a file, "Preview ADI import…" of it and "Import reviewed contacts".
    void exportAndImportAgain(ADIFExportFormat format)
    {
        const QString file =
            dir.filePath(QStringLiteral("round-trip.") + ADIFExportFormats::filenameExtension(format));
        panels->answers.push_back(file);
        controller.files.exportLogbook(format);
        ASSERT_TRUE(logbook_test::settle(controller));
        waitForStatus(QStringLiteral("Exported"));
        ASSERT_NO_FATAL_FAILURE(previewAndImport(file, format));
        waitForStatus(QStringLiteral("Imported"));
    }
};

TEST_F(LogbookRoundTrip, AContactSavedFromTheFormComesBackFromItsADIFExportAsTheSameContact)
{
    for (const ADIFExportFormat format : {ADIFExportFormat::adi, ADIFExportFormat::adx}) {
        QFile::remove(path);
        saveFromTheForm(QStringLiteral("K1ABC"));
        exportAndImportAgain(format);
        EXPECT_EQ(state.logbookStatus, QStringLiteral("Imported 0 %1 contacts; skipped 1 identical contact. "
                                                      "Nothing was uploaded.")
                                           .arg(ADIFExportFormats::rawValue(format)));
        EXPECT_EQ(state.logbookContacts.size(), 1);
        expectThePageShowsTheFile();
    }
}

// ADI writes every line break of a note as CR LF and its reader takes them as LF; the note typed in the form,
// with whatever line breaks, is still the same contact when it comes back.
TEST_F(LogbookRoundTrip, NotesWithLineBreaksComeBackFromTheirADIFExportAsTheSameContact)
{
    const QString notes[] = {
        QStringLiteral("one line"),
        QStringLiteral("line one\nline two"),
        QStringLiteral("line one\r\nline two"),
        QStringLiteral("line one\rline two"),
        QStringLiteral("paragraph one\n\nparagraph two"),
        QStringLiteral("ends with a line break\n"),
        QStringLiteral("\r\n\rmixed\n\r\n"),
    };
    for (const ADIFExportFormat format : {ADIFExportFormat::adi, ADIFExportFormat::adx}) {
        for (const QString& note : notes) {
            SCOPED_TRACE(note.toStdString());
            QFile::remove(path);
            saveFromTheForm(QStringLiteral("Q6RT"), note);
            const QList<LocalQSO> saved = state.logbookContacts;
            exportAndImportAgain(format);
            EXPECT_EQ(state.logbookStatus,
                      QStringLiteral("Imported 0 %1 contacts; skipped 1 identical contact. "
                                     "Nothing was uploaded.")
                          .arg(ADIFExportFormats::rawValue(format)));
            EXPECT_EQ(exactly(state.logbookContacts), exactly(saved));
            expectThePageShowsTheFile();
        }
    }
}

// 10,000 contacts whose notes repeat `sentence`, as long as lets the file stay within its limit; with
// `escapedText`, every other free text holds the characters XML escapes too.
QList<LocalQSO> largestLogbook(const QString& sentence, bool escapedText)
{
    auto make = [&](int notesLength) {
        QList<LocalQSO> list;
        for (int i = LocalLogbookStore::maximumContacts - 1; i >= 0; --i) {
            LocalQSO qso = contact(QStringLiteral("K%1AB").arg(i), utc(2020, 1, 1).addSecs(61LL * i));
            qso.notes = sentence.repeated(notesLength / sentence.size() + 1).left(notesLength);
            if (escapedText) {
                qso.radioModel = QStringLiteral("R&D <G90> 'x' \"%1\"").arg(i % 100);
                if (i % 4 == 0) {
                    qso.mode = QSOMode::other;
                    qso.originalADIFMode = QStringLiteral("A&B <C> 'D' \"E\"");
                    qso.originalADIFSubmode = QStringLiteral("X&Y<Z>");
                }
            }
            list.append(qso);
        }
        return list;
    };
    // The file grows by about the same number of bytes for each character of every note.
    const double small = double(LogbookJSON::encodeFile(make(100)).size());
    const double large = double(LogbookJSON::encodeFile(make(200)).size());
    int length = 100 + int((double(LocalLogbookStore::maximumBytes) - small) / ((large - small) / 100));
    auto fits = [&](int notesLength) {
        return LogbookJSON::encodeFile(make(notesLength)).size() <= LocalLogbookStore::maximumBytes;
    };
    while (!fits(length))
        --length;
    while (fits(length + 1))
        ++length;
    return make(length);
}

QList<LocalQSO> fullLogbookOfEscapedText()
{
    return largestLogbook(
        QStringLiteral("Tom & Ann's <QRP> \"portable\" op > 5 W, good copy.\nAntenna: R&D's <EFHW>. "), true);
}

// The logbook stores & < > ' as one byte each, where ADX writes them as entities: the ADX export of a full
// logbook is larger than the logbook, and the program still reads it back.
TEST_F(LogbookRoundTrip, AFullLogbookComesBackFromItsADIFExportAsTheSameContacts)
{
    const QByteArray file = loadNearlyFullLogbook(fullLogbookOfEscapedText());
    ASSERT_EQ(state.logbookContacts.size(), LocalLogbookStore::maximumContacts);
    for (const ADIFExportFormat format : {ADIFExportFormat::adi, ADIFExportFormat::adx}) {
        exportAndImportAgain(format);
        EXPECT_EQ(state.logbookStatus,
                  QStringLiteral("Imported 0 %1 contacts; skipped 10000 identical contacts. "
                                 "Nothing was uploaded.")
                      .arg(ADIFExportFormats::rawValue(format)));
        EXPECT_EQ(fileBytes(), file);
    }
    QFile adx(dir.filePath(QStringLiteral("round-trip.adx")));
    EXPECT_GT(adx.size(), LocalLogbookStore::maximumBytes);
}

// ADI writes every line break of a note as CR LF, which the logbook file would hold in four bytes where it
// holds LF in two; the reader takes them back as LF, so the largest logbook of multi-line notes comes back
// whole, each contact as it was, into an empty logbook.
TEST_F(LogbookRoundTrip, TheLargestLogbookOfMultiLineNotesComesBackWholeFromItsADIExport)
{
    const QList<LocalQSO> full =
        largestLogbook(QStringLiteral("Band open to JA.\nGood copy both ways.\n\nQSL via bureau.\n"), false);
    const QByteArray file = loadNearlyFullLogbook(full);
    ASSERT_EQ(state.logbookContacts.size(), LocalLogbookStore::maximumContacts);
    const QString adi = dir.filePath(QStringLiteral("full.adi"));
    panels->answers.push_back(adi);
    controller.files.exportLogbook(ADIFExportFormat::adi);
    ASSERT_TRUE(logbook_test::settle(controller));
    waitForStatus(QStringLiteral("Exported"));

    ASSERT_TRUE(QFile::remove(path));
    controller.reloadLogbook();
    ASSERT_TRUE(logbook_test::settle(controller));
    ASSERT_TRUE(state.logbookContacts.isEmpty());
    ASSERT_NO_FATAL_FAILURE(previewAndImport(adi, ADIFExportFormat::adi));
    waitForStatus(QStringLiteral("Imported"));
    EXPECT_EQ(state.logbookStatus,
              "Imported 10000 ADI contacts; skipped 0 identical contacts. Nothing was uploaded.");
    ASSERT_EQ(state.logbookContacts.size(), full.size());
    QList<LocalQSO> back = state.logbookContacts;
    for (qsizetype i = 0; i < back.size(); ++i)
        back[i].id = full[i].id;
    EXPECT_EQ(exactly(back), exactly(full));
    expectThePageShowsTheFile();
}

// An import may be twice the logbook's size; one whose contacts the file cannot hold is refused whole with
// the logbook's own sentence, and the preview stays for another try.
TEST_F(LogbookRoundTrip, AnImportLargerThanTheLogbookCanHoldIsRefusedWhole)
{
    saveFromTheForm(QStringLiteral("K1ABC"));
    const QByteArray before = fileBytes();
    QList<LocalQSO> big = contacts(LocalLogbookStore::maximumContacts - 1);
    for (LocalQSO& qso : big)
        qso.notes = QStringLiteral("Q&A on ").repeated(143).left(1'000);
    const QByteArray adx =
        std::get<QByteArray>(ADIFLogbookExporter::exportContacts(big, ADIFExportFormat::adx));
    ASSERT_GT(adx.size(), 15'000'000);
    writeFile(QStringLiteral("big.adx"), adx);
    ASSERT_NO_FATAL_FAILURE(previewAndImport(dir.filePath(QStringLiteral("big.adx")), ADIFExportFormat::adx));
    ASSERT_TRUE(test::waitUntil([&] { return !controller.logbookImportInProgress(); }));
    EXPECT_EQ(state.logbookStatus, message(LocalLogbookError::tooLarge));
    EXPECT_EQ(state.adifPreview.contacts.size(), big.size());
    EXPECT_EQ(state.logbookContacts.size(), 1);
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(LogbookRoundTrip, AContactSavedFromTheFormComesBackFromItsBackupAsTheSameContact)
{
    saveFromTheForm(QStringLiteral("K1ABC"));
    panels->answers.push_back(dir.filePath(QStringLiteral("backup.json")));
    controller.files.exportLogbookBackup();
    ASSERT_TRUE(logbook_test::settle(controller));
    waitForStatus(QStringLiteral("Saved a full"));
    panels->answers.push_back(dir.filePath(QStringLiteral("backup.json")));
    controller.files.previewLogbookBackup();
    ASSERT_TRUE(test::waitUntil([&] { return !state.backupPreview.contacts.isEmpty(); }))
        << qPrintable(state.logbookStatus);
    controller.files.commitLogbookBackup();
    ASSERT_TRUE(logbook_test::settle(controller));
    waitForStatus(QStringLiteral("Imported"));
    EXPECT_EQ(state.logbookStatus,
              "Imported 0 backup contacts; skipped 1 identical contact. Nothing was uploaded.");
    EXPECT_EQ(state.logbookContacts.size(), 1);
    expectThePageShowsTheFile();
}

TEST_F(LogbookRoundTrip, AnEditedContactComesBackFromItsExportAsTheSameContact)
{
    saveFromTheForm(QStringLiteral("K1ABC"));
    saveFromTheForm(QStringLiteral("N2XYZ"));
    controller.beginEditingLogbookContact(state.logbookContacts[0]);
    state.editQSO.notes = QStringLiteral("edited");
    state.editQSO.startedAt = formTime.addSecs(90).addMSecs(432);
    controller.saveEditedLogbookContact(*state.editingQSOID);
    ASSERT_TRUE(logbook_test::settle(controller));
    ASSERT_EQ(state.logbookStatus, "Updated contact locally. Nothing was sent to the radio.");
    expectThePageShowsTheFile();
    exportAndImportAgain(ADIFExportFormat::adi);
    EXPECT_EQ(state.logbookStatus,
              "Imported 0 ADI contacts; skipped 2 identical contacts. Nothing was uploaded.");
    EXPECT_EQ(state.logbookContacts.size(), 2);
    expectThePageShowsTheFile();
}

} // namespace
} // namespace velmo::logbook_window_controller_test

namespace velmo::logbook_window_controller_test
{
namespace
{

// The window's controller writes off its thread: with the file's write lock held elsewhere, an action returns
// at once and the page keeps answering; a second press meanwhile is ignored, what is typed meanwhile is the
// next contact, and Cancel pressed while an edit's save is written says that the save lands.
TEST_F(LogbookController, AWriteOffTheWindowsThreadEndsAsTheSameWriteOnIt)
{
    seed({contact(QStringLiteral("K1ABC"))});
    controller.windowAppeared();
    ASSERT_TRUE(logbook_test::settle(controller));
    ASSERT_EQ(state.logbookContacts.size(), 1);

    auto held = std::make_unique<LogbookWriteLock>(path);
    ASSERT_TRUE(held->held());
    state.qso.callsign = QStringLiteral("N2ABC");
    state.qso.frequencyMHz = QStringLiteral("7.074");
    controller.saveLogbookContact();
    controller.saveLogbookContact(); // a second press while the first is written
    EXPECT_FALSE(logbook_test::idle(controller));
    EXPECT_EQ(state.logbookContacts.size(), 1);
    state.qso.callsign = QStringLiteral("N3ABC"); // the next contact, typed meanwhile
    held.reset();
    ASSERT_TRUE(logbook_test::settle(controller));
    ASSERT_EQ(state.logbookContacts.size(), 2);
    EXPECT_EQ(state.logbookStatus, "Saved contact locally. Nothing was sent to the radio.");
    EXPECT_EQ(state.qso.callsign, QStringLiteral("N3ABC"));
    EXPECT_EQ(value(LocalLogbookStore(path).load()).size(), 2);

    const LocalQSO first = state.logbookContacts.first();
    controller.beginEditingLogbookContact(first);
    state.editQSO.sentReport = QStringLiteral("-07");
    held = std::make_unique<LogbookWriteLock>(path);
    controller.saveEditedLogbookContact(first.id);
    controller.cancelEdit(); // told: the edit closes once the save has landed
    EXPECT_EQ(state.editingQSOID, first.id);
    EXPECT_EQ(state.editOutcome, "The changes are still being saved. The edit closes once they are written.");
    held.reset();
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_FALSE(state.editingQSOID.has_value());
    EXPECT_EQ(state.logbookStatus, "Updated contact locally. Nothing was sent to the radio.");
    EXPECT_EQ(value(LocalLogbookStore(path).load()).first().sentReport, QStringLiteral("-07"));

    controller.requestRemoval(first.id);
    controller.confirmRemoval();
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_EQ(state.logbookStatus, "Removed contact from the local logbook.");
    EXPECT_EQ(value(LocalLogbookStore(path).load()).size(), 1);
}

} // namespace
} // namespace velmo::logbook_window_controller_test
