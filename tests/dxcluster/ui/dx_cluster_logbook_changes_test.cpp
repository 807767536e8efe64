// The page's worked-before answers come from a call index over the window's loaded contacts, rebuilt when
// that list changes. Whatever changed the logbook (the form, an edit, an ADI or ADX import, a backup
// restore, another window, another store or another process), the badges and the "New calls" filter must
// say what a plain walk over the contacts says.
#include "common/fake_file_panels.h"
#include "common/qt_printers.h"
#include "common/queue_blocker.h"
#include "dxcluster/dx_cluster_connection.h"
#include "dxcluster/ui/dx_cluster_page.h"
#include "dxcluster/worked_before_scan.h"
#include "logbook/adif/adif_export.h"
#include "logbook/logbook_window_controller.h"
#include "support/shell_state.h"

#include "common/wait_until.h"
#include "logbook/logbook_settle.h"
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velmo::dx_cluster_logbook_changes_test
{
namespace
{

using velmo::testing::badgeByScan;
using velmo::testing::workedByScan;

constexpr int waitLimitMs = 60'000;

LocalQSO contact(const QString& call, qint64 hertz)
{
    LocalQSO qso;
    qso.id = QUuid::createUuid();
    // Whole seconds and milliseconds, as the entry form and the clock give them.
    qso.startedAt = QDateTime(QDate(2025, 6, 1), QTime(12, 0, 7, 431), Qt::UTC);
    qso.callsign = call;
    qso.frequencyHz = hertz;
    qso.mode = QSOMode::ft8;
    return qso;
}

class DXClusterLogbookChanges : public ::testing::Test
{
  protected:
    DXClusterLogbookChanges()
    {
        state.dxAge = 0;
        // Each call spotted on 20 m and 40 m, one also outside every band.
        for (const char* call : {"Q1FRM", "Q1ADI", "Q1ADX", "Q1BAK", "Q1WIN", "Q1STO", "Q1PRC0", "Q1PRC1"}) {
            state.dxSpots.append({call, "Q2XYZ", 14'020'000, "", shell.now, "FT8"});
            state.dxSpots.append({call, "Q2XYZ", 7'030'000, "", shell.now, "CW"});
        }
        state.dxSpots.append({"Q1FRM", "Q2XYZ", 475'000, "", shell.now, "CW"});
        // As the window wires the page to its logbook, and redraws it on every change of the logbook.
        const DXClusterLogbookLinks links{
            [this] { return controller.state.logbookContacts; },
            {},
            {},
            [this] { return controller.contactsRead() != StoredRead::notRead; }};
        page = new DXClusterPage(state, connection, shell, links);
        QObject::connect(&controller, &LogbookWindowController::changed, page, &DXClusterPage::refresh);
        window.setWidgetResizable(true);
        window.resize(1100, 900);
        window.setWidget(page);
        window.show();
        controller.windowAppeared();
        EXPECT_TRUE(logbook_test::settle(controller));
    }

    // What the file holds, decoded afresh: nothing this process remembers of it.
    QList<LocalQSO> fileContacts() const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const auto decoded = LocalLogbookStore::previewBackup(file.readAll());
        EXPECT_TRUE(std::holds_alternative<QList<LocalQSO>>(decoded));
        return std::holds_alternative<QList<LocalQSO>>(decoded) ? std::get<QList<LocalQSO>>(decoded)
                                                                : QList<LocalQSO>{};
    }

    // Every row's badge and the "New calls" list against a walk over `contacts`.
    void expectWorkedAsScanned(const QList<LocalQSO>& contacts, const char* step)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QLayout* list = page->findChild<QWidget*>("spotList")->layout();
        ASSERT_EQ(list->count(), state.dxSpots.size()) << step;
        for (int i = 0; i < list->count(); ++i) {
            const DXSpot& spot = state.dxSpots[i];
            const QString detail = list->itemAt(i)->widget()->findChild<QLabel*>("spotDetail")->text();
            EXPECT_EQ(detail.section(" \u00b7 ", 2), badgeByScan(spot, contacts))
                << step << ": " << spot.call.toStdString() << " " << spot.frequencyHz;
        }
        page->findChild<QCheckBox*>("newCallsOnly")->setChecked(true);
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown.append(list->itemAt(i)->widget()->property("spotID").toString());
        QStringList unworked;
        for (const DXSpot& spot : std::as_const(state.dxSpots))
            if (!workedByScan(spot, contacts))
                unworked.append(spot.id());
        EXPECT_EQ(shown, unworked) << step;
        page->findChild<QCheckBox*>("newCallsOnly")->setChecked(false);
    }
    // This window's list is what the file holds, and the page agrees with both.
    void expectCurrent(const char* step)
    {
        const QList<LocalQSO> file = fileContacts();
        QStringList loaded;
        QStringList held;
        for (const LocalQSO& c : std::as_const(controller.state.logbookContacts))
            loaded.append(c.callsign + QString::number(c.frequencyHz));
        for (const LocalQSO& c : file)
            held.append(c.callsign + QString::number(c.frequencyHz));
        EXPECT_EQ(loaded, held) << step;
        expectWorkedAsScanned(file, step);
    }
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void saveFromForm(LogbookWindowController& logbook, const QString& call, qint64 hertz)
    {
        logbook.prepareLogbookDraft(call, hertz, "FT8", "test");
        logbook.saveLogbookContact();
        ASSERT_TRUE(logbook_test::settle(logbook));
        ASSERT_EQ(logbook.state.logbookStatus, "Saved contact locally. Nothing was sent to the radio.");
    }
    // Previews the chosen file, then imports it, as the Logbook page's buttons do.
    void importFile(const QString& name, const std::function<void()>& preview,
                    const std::function<void()>& commit, const FilePreview& shown)
    {
        panels->answers.push_back(dir.filePath(name));
        preview();
        ASSERT_TRUE(test::waitUntil([&] { return !shown.contacts.isEmpty(); }))
            << controller.state.logbookStatus.toStdString();
        commit();
        ASSERT_TRUE(test::waitUntil(
            [&] { return shown.contacts.isEmpty() && !controller.logbookImportInProgress(); }));
        ASSERT_TRUE(controller.state.logbookStatus.startsWith("Imported 1 "))
            << controller.state.logbookStatus.toStdString();
    }

    QTemporaryDir dir;
    QString path = dir.filePath("logbook-v1.json");
    std::shared_ptr<fakes::FakeFilePanels> panels = fakes::FakeFilePanels::install();
    LogbookWindowController controller{LocalLogbookStore(path), [] { return QStringLiteral("G90"); }};
    DXClusterPageState state;
    DXClusterConnection connection;
    ShellState shell;
    QScrollArea window;
    DXClusterPage* page;
};

// A window whose logbook is still being read calls no spot new or worked: each row says the logbook is being
// read, and once it is, what a walk over the contacts says.
TEST_F(DXClusterLogbookChanges, NoSpotIsCalledNewBeforeTheLogbookIsRead)
{
    saveFromForm(controller, "Q1FRM", 14'074'000);
    LogbookWindowController reading{LocalLogbookStore(path), [] { return QStringLiteral("G90"); }};
    DXClusterPage view(state, connection, shell,
                       {[&] { return reading.state.logbookContacts; },
                        {},
                        {},
                        [&] { return reading.contactsRead() != StoredRead::notRead; }});
    QObject::connect(&reading, &LogbookWindowController::changed, &view, &DXClusterPage::refresh);
    const auto badges = [&] {
        QStringList shown;
        const QLayout* list = view.findChild<QWidget*>("spotList")->layout();
        for (int i = 0; i < list->count(); ++i)
            shown.append(
                list->itemAt(i)->widget()->findChild<QLabel*>("spotDetail")->text().section(" \u00b7 ", 2));
        return shown;
    };
    auto disk = std::make_unique<test::QueueBlocker>(logbookQueue(reading.store()));
    reading.windowAppeared();
    view.refresh();
    EXPECT_EQ(badges(), QStringList(state.dxSpots.size(), QStringLiteral("Reading the logbook…")));
    disk->release();
    ASSERT_TRUE(logbook_test::settle(reading));
    QStringList scanned;
    for (const DXSpot& spot : std::as_const(state.dxSpots))
        scanned.append(badgeByScan(spot, fileContacts()));
    EXPECT_EQ(badges(), scanned);
}

TEST_F(DXClusterLogbookChanges, WorkedStateFollowsEveryWriteOfTheLogbook)
{
    expectCurrent("empty logbook");

    saveFromForm(controller, "q1frm", 14'074'000);
    expectCurrent("saved from the form");

    FilePreview& adif = controller.state.adifPreview;
    writeFile("one.adi", std::get<QByteArray>(ADIFLogbookExporter::exportContacts(
                             {contact("Q1ADI", 7'074'000)}, ADIFExportFormat::adi)));
    importFile(
        "one.adi", [&] { controller.files.previewADIFImport(ADIFExportFormat::adi); },
        [&] { controller.files.commitADIFImport(); }, adif);
    expectCurrent("ADI import");

    writeFile("one.adx", std::get<QByteArray>(ADIFLogbookExporter::exportContacts(
                             {contact("Q1ADX", 14'074'000)}, ADIFExportFormat::adx)));
    importFile(
        "one.adx", [&] { controller.files.previewADIFImport(ADIFExportFormat::adx); },
        [&] { controller.files.commitADIFImport(); }, adif);
    expectCurrent("ADX import");

    // A backup of another logbook, restored into this one.
    const QString other = dir.filePath("other.json");
    ASSERT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(
        LocalLogbookStore(other).merge({contact("Q1BAK", 7'074'000)})));
    writeFile("backup.json", std::get<QByteArray>(LocalLogbookStore(other).exportBackup()));
    importFile(
        "backup.json", [&] { controller.files.previewLogbookBackup(); },
        [&] { controller.files.commitLogbookBackup(); }, controller.state.backupPreview);
    expectCurrent("backup restore");

    // An edit moves the form's contact to 40 m: the list keeps its length.
    const auto formContact =
        std::find_if(controller.state.logbookContacts.begin(), controller.state.logbookContacts.end(),
                     [](const LocalQSO& c) { return c.callsign == "Q1FRM"; });
    ASSERT_NE(formContact, controller.state.logbookContacts.end());
    const QUuid edited = formContact->id;
    controller.beginEditingLogbookContact(*formContact);
    controller.state.editQSO.frequencyMHz = "7.074";
    controller.saveEditedLogbookContact(edited);
    ASSERT_TRUE(logbook_test::settle(controller));
    ASSERT_EQ(controller.state.logbookStatus, "Updated contact locally. Nothing was sent to the radio.");
    expectCurrent("edit");

    // Another window saves a contact: this window shows its own list until it reloads.
    LogbookWindowController otherWindow{LocalLogbookStore(path), [] { return QStringLiteral("G90"); }};
    otherWindow.windowAppeared();
    ASSERT_TRUE(logbook_test::settle(otherWindow));
    saveFromForm(otherWindow, "Q1WIN", 14'074'000);
    const QList<LocalQSO> before = controller.state.logbookContacts;
    page->refresh();
    expectWorkedAsScanned(before, "another window saved, not reloaded here");
    controller.reloadLogbook();
    ASSERT_TRUE(logbook_test::settle(controller));
    expectCurrent("another window saved, reloaded here");

    // Another process adds two contacts; this window's next save reads them with the file.
    QProcess writer;
    writer.start(QStringLiteral(LOGBOOK_WRITER_HELPER), {"add", path, "2", "Q1PRC"});
    ASSERT_TRUE(writer.waitForFinished(waitLimitMs));
    ASSERT_EQ(writer.exitCode(), 0);
    saveFromForm(controller, "Q2ZZZ", 14'074'000);
    expectCurrent("another process added, then this window saved");

    // Another store of this process adds one; this window reloads.
    ASSERT_TRUE(std::holds_alternative<QList<LocalQSO>>(LocalLogbookStore(path).add(
        {QDateTime::currentDateTimeUtc(), "Q1STO", "14.074", QSOMode::ft8, {}, {}, {}, {}})));
    controller.reloadLogbook();
    ASSERT_TRUE(logbook_test::settle(controller));
    expectCurrent("another store added, reloaded here");

    // Removal through this window, and a file another process rewrote without the removed contact.
    controller.requestRemoval(edited);
    controller.confirmRemoval();
    ASSERT_TRUE(logbook_test::settle(controller));
    expectCurrent("removed");
    writer.start(QStringLiteral(LOGBOOK_WRITER_HELPER), {"add", path, "1", "Q1PRC"});
    ASSERT_TRUE(writer.waitForFinished(waitLimitMs));
    controller.reloadLogbook();
    ASSERT_TRUE(logbook_test::settle(controller));
    expectCurrent("another process wrote again, reloaded here");
}

} // namespace
} // namespace velmo::dx_cluster_logbook_changes_test
