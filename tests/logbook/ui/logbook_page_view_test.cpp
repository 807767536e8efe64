/*
 * Tests the logbook page view against a real window controller whose store writes to a temporary
 * folder, with fake file panels installed so file-picking actions get scripted answers. Each test
 * seeds the store through sample() and seed(), drives widgets looked up by object name, waits for
 * the controller's background work with settle or waitUntil, and then checks label texts, button
 * states and controller state. The fixture puts the page inside a shown scroll area, so visibility
 * checks see a window that is actually on screen. One test holds the store's queue with a blocker
 * to see the page before its first read ends.
 */
#include "common/fake_file_panels.h"
#include "common/press_while_panel_asks.h"
#include "common/queue_blocker.h"
#include "common/wait_until.h"
#include "logbook/adif/adif_export.h"
#include "logbook/logbook_settle.h"
#include "logbook/logbook_window_controller.h"
#include "logbook/ui/logbook_contact_row.h"
#include "logbook/ui/logbook_page_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velmo::logbook_page_view_test
{
namespace
{

using namespace std::chrono_literals;

// Builds count contacts newest first: the loop runs i from count-1 down to 0, and contact i starts
// 300·i seconds after 2024-03-01 12:00 UTC. For sample(250), the first entry is i=249, at 74700 s
// = 20 h 45 min later, so 2024-03-02 08:45 UTC.
QList<LocalQSO> sample(int count)
{
    static const QSOMode modes[] = {QSOMode::ft8, QSOMode::ft4, QSOMode::cw, QSOMode::ssb};
    QList<LocalQSO> list;
    for (int i = count - 1; i >= 0; --i) {
        LocalQSO qso;
        qso.id = QUuid::createUuid();
        qso.startedAt = QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC).addSecs(300LL * i);
        qso.callsign = QStringLiteral("DL%1AB").arg(i);
        // The frequency cycles through 14.074, 14.075 and 14.076 MHz by i % 3.
        qso.frequencyHz = 14'074'000 + 1000 * (i % 3);
        qso.mode = modes[i % 4];
        // Odd i gets a sent report of -10 and even i none, so neighbouring rows show both cases;
        // the page draws the missing one as "—".
        qso.sentReport = i % 2 ? QStringLiteral("-10") : QString();
        qso.receivedReport = QStringLiteral("+05");
        qso.radioModel = QStringLiteral("G90");
        // Only contacts whose i is a multiple of 3 carry a note.
        qso.notes = i % 3 ? QString() : QStringLiteral("Strong signal on the vertical");
        list.append(qso);
    }
    return list;
}

class LogbookPageTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The page follows the 1000×1400 viewport width, so layouts and isVisible checks reflect a
        // real shown window.
        scroll.setWidgetResizable(true);
        scroll.resize(1000, 1400);
        page = new LogbookPageView(controller);
        // The scroll area takes ownership of the page. Because scroll is declared after
        // controller, it is destroyed first, so the page never outlives the controller it refers
        // to.
        scroll.setWidget(page);
        scroll.show();
        // Lets the first show and layout happen before any test looks at widgets.
        QCoreApplication::processEvents();
    }
    void seed(const QList<LocalQSO>& contacts)
    {
        // Writes the contacts straight into the store file, then makes the controller reload them
        // and waits until that work has settled. A failed assertion only leaves this helper, not
        // the test that called it.
        ASSERT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(LocalLogbookStore(path).merge(contacts)));
        controller.reloadLogbook();
        ASSERT_TRUE(logbook_test::settle(controller));
    }
    template <typename T> T* child(const char* name) const
    {
        T* found = page->findChild<T*>(QString::fromLatin1(name));
        // A missing child is reported with its name, but the test goes on and gets a null pointer
        // back.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void screenshot(const QString& name)
    {
        // Flushes pending repaints so the grabbed image shows the latest state.
        QCoreApplication::processEvents();
        // Screenshots are saved only when this environment variable names a folder; otherwise the
        // call does nothing more.
        const QByteArray folder = qgetenv("VELMO_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            page->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
    }

    // dir must stay declared before path, because path is built from it during member
    // initialisation.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("logbook-v1.json"));
    std::shared_ptr<fakes::FakeFilePanels> panels = fakes::FakeFilePanels::install();
    LogbookWindowController controller{LocalLogbookStore(path), [] { return QStringLiteral("G90"); }};
    QScrollArea scroll;
    LogbookPageView* page = nullptr;
};

// Each file action pressed again while its panel asks (an export's and the backup's after their read of the
// logbook): no second panel, and the press told on its button that the action is still under way.
TEST_F(LogbookPageTest, AFileActionPressedAgainWhileItsPanelAsksIsToldSo)
{
    seed(sample(3));
    // The presses below run against an active window, so the test waits for activation first.
    scroll.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scroll));
    const struct {
        const char* button;
        const char* stillUnderWay;
    } cases[] = {
        {"exportADI", "The ADI export is still under way."},
        {"exportADX", "The ADX export is still under way."},
        {"saveBackup", "The JSON backup is still under way."},
        {"previewADI", "The ADI import preview is still under way."},
        {"previewADX", "The ADX import preview is still under way."},
        {"previewBackup", "The JSON backup preview is still under way."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The last argument tells the helper when the controller has gone idle again after each
        // case.
        test::expectSecondPressToldWhilePanelAsks(*panels, child<QPushButton>(c.button),
                                                  QString::fromUtf8(c.stillUnderWay),
                                                  [&] { return logbook_test::idle(controller); });
    }
}

// While the first read waits on the disk the page says it is reading: no count, never "No contacts recorded
// yet.", and the greyed exports say what they wait for. Once read, it shows what the file holds, also when
// that is nothing.
TEST_F(LogbookPageTest, WhileTheFirstReadWaitsThePageSaysItIsReadingNeverEmpty)
{
    const struct {
        const char* name;
        int stored;
        const char* count;
        const char* matching;
        const char* listLine; // shown when no row is
        bool exportable;
    } cases[] = {
        {"two contacts", 2, "Contacts · 2", "Matching contacts · 2", nullptr, true},
        {"no logbook file", 0, "Contacts · 0", "Matching contacts · 0", "No contacts recorded yet.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file each round makes the second case start with no logbook file at all.
        QFile::remove(path);
        if (c.stored > 0) {
            ASSERT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(
                LocalLogbookStore(path).merge(sample(c.stored))));
        }
        // A fresh controller has not read the store yet, unlike the fixture's, so its first read
        // can be observed.
        LogbookWindowController reading{LocalLogbookStore(path), [] { return QStringLiteral("G90"); }};
        LogbookPageView view(reading);
        auto* list = view.findChild<QLabel*>(QStringLiteral("listEmpty"));
        auto* count = view.findChild<QLabel*>(QStringLiteral("contactCount"));
        auto* matching = view.findChild<QLabel*>(QStringLiteral("matchingCount"));
        auto* reload = view.findChild<QPushButton*>(QStringLiteral("reloadContacts"));
        const QList<QPushButton*> exports{view.findChild<QPushButton*>(QStringLiteral("exportADI")),
                                          view.findChild<QPushButton*>(QStringLiteral("exportADX"))};
        // Holds the store's queue, so the read started by windowAppeared waits until release().
        auto disk = std::make_unique<test::QueueBlocker>(logbookQueue(reading.store()));
        reading.windowAppeared();
        EXPECT_EQ(list->text(), "Reading the logbook…");
        EXPECT_FALSE(list->isHidden());
        EXPECT_EQ(count->text(), "Contacts");
        EXPECT_EQ(matching->text(), "Matching contacts");
        for (QPushButton* button : exports) {
            EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
            EXPECT_EQ(button->accessibleDescription(), "Waiting for the logbook to be read.");
        }
        // The reload button's label may change only after queued events run, so it is polled
        // instead of read at once.
        EXPECT_TRUE(test::waitUntil([&] { return reload->text() == "Reading…"; }));

        disk->release();
        ASSERT_TRUE(logbook_test::settle(reading));
        EXPECT_EQ(count->text(), c.count);
        EXPECT_EQ(matching->text(), c.matching);
        EXPECT_EQ(list->isHidden(), c.listLine == nullptr);
        if (c.listLine) {
            EXPECT_EQ(list->text(), c.listLine);
        }
        EXPECT_EQ(reload->text(), "Reload contacts");
        for (QPushButton* button : exports) {
            EXPECT_EQ(button->isEnabled(), c.exportable) << button->objectName().toStdString();
            EXPECT_EQ(button->accessibleDescription(), "");
        }
    }
}

TEST_F(LogbookPageTest, EmptyLogbookAndTheAddForm)
{
    // Starts the first read of an empty store; nothing was seeded.
    controller.windowAppeared();
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_EQ(child<QLabel>("listEmpty")->text(), "No contacts recorded yet.");
    EXPECT_EQ(child<QLabel>("contactCount")->text(), "Contacts · 0");
    EXPECT_EQ(child<QLabel>("radioNote")->text(), "Radio note: G90 (selected model)");
    EXPECT_FALSE(child<QWidget>("clearDraft")->isVisible());
    EXPECT_EQ(child<QComboBox>("radioFilter")->currentText(), "All radios");
    child<QLineEdit>("qsoCallsign")->setFocus();
    // Lowercase input is stored and shown upper-cased, as the row check at the end expects. Typing
    // shows the clear-draft button.
    QTest::keyClicks(child<QLineEdit>("qsoCallsign"), QStringLiteral("dl1abc"));
    EXPECT_TRUE(child<QWidget>("clearDraft")->isVisible());
    child<QPushButton>("saveContact")->click();
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_EQ(child<QLabel>("logbookStatus")->text(),
              "Saved contact locally. Nothing was sent to the radio.");
    EXPECT_EQ(child<QLabel>("contactCount")->text(), "Contacts · 1");
    EXPECT_EQ(child<QLineEdit>("qsoCallsign")->text(), "");
    // After a save the callsign is cleared, but the frequency stays for the next contact.
    EXPECT_EQ(child<QLineEdit>("qsoFrequencyMHz")->text(), "14.074000");
    EXPECT_EQ(page->findChild<LogbookContactRow*>()->lines().first(), "DL1ABC · SSB · 14.074000 MHz");
}

TEST_F(LogbookPageTest, RowsPagesAndFilters)
{
    // 250 contacts at 100 per page give three pages, the last holding contacts 201–250.
    seed(sample(250));
    EXPECT_EQ(child<QLabel>("pagePosition")->text(), "Page 1/3 · contacts 1–100");
    child<QPushButton>("nextPage")->click();
    EXPECT_EQ(child<QLabel>("pagePosition")->text(), "Page 2/3 · contacts 101–200");
    EXPECT_EQ(child<QLabel>("matchingCount")->text(), "Matching contacts · 250");
    screenshot(QStringLiteral("logbook-page-contacts.png"));

    // A range starting at 14.35 MHz and ending at 14 MHz is invalid, so the caption complains and
    // no row matches.
    QTest::keyClicks(child<QLineEdit>("minimumMHz"), QStringLiteral("14.35"));
    QTest::keyClicks(child<QLineEdit>("maximumMHz"), QStringLiteral("14"));
    EXPECT_EQ(child<QLabel>("mhzCaption")->text(),
              "The ending frequency must be at least the starting frequency.");
    EXPECT_EQ(child<QLabel>("listEmpty")->text(), "No contacts match these filters.");
    child<QPushButton>("clearFilters")->click();
    // Clearing the filters also sends the list back to the first page, even though the test had
    // moved to page 2.
    EXPECT_EQ(controller.state.logbookPageIndex, 0);
    EXPECT_FALSE(child<QWidget>("clearFilters")->isVisible());

    const auto rows = page->findChildren<LogbookContactRow*>();
    // With filters cleared, rows[0] is sample's i=249 (08:45, odd, sent -10) and rows[1] is i=248
    // (08:40, even, no sent report).
    EXPECT_EQ(rows[0]->lines().last(), "2024-03-02 08:45 UTC · G90 · sent -10 · received +05");
    EXPECT_EQ(rows[1]->lines().last(), "2024-03-02 08:40 UTC · G90 · sent — · received +05");
    // What the row draws, a screen reader hears as the row's description.
    EXPECT_EQ(rows[1]->accessibleDescription(), rows[1]->lines().join(QStringLiteral(", ")));
}

TEST_F(LogbookPageTest, EditFormOfAnImportedContact)
{
    QList<LocalQSO> list = sample(3);
    // Marks the newest contact, which the first row's edit button opens, as imported with a mode
    // the page cannot map.
    list[0].mode = QSOMode::other;
    list[0].originalADIFMode = QStringLiteral("MFSK");
    list[0].originalADIFSubmode = QStringLiteral("Q65");
    seed(list);
    page->findChildren<QPushButton*>(QStringLiteral("rowEdit")).first()->click();
    auto* keep = child<QCheckBox>("keepImportedMode");
    EXPECT_TRUE(keep->isVisible());
    EXPECT_EQ(keep->text(), "Keep imported mode MFSK/Q65");
    // While the edit form is open, saving a new contact and exporting are both greyed.
    EXPECT_FALSE(child<QPushButton>("saveContact")->isEnabled());
    EXPECT_FALSE(child<QWidget>("exportADI")->isEnabled());
    screenshot(QStringLiteral("logbook-edit-form.png"));

    auto* mode = child<QComboBox>("editMode");
    mode->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, so the test emits it to act as if a user had picked
    // the mode.
    emit mode->activated(2);
    EXPECT_FALSE(keep->isVisible());
    EXPECT_EQ(child<QLabel>("replaceImportedMode")->text(),
              "Changing the mode will replace imported mode MFSK/Q65.");
    child<QPushButton>("cancelEdit")->click();
    EXPECT_EQ(child<QLabel>("logbookStatus")->text(), "Edit cancelled. The saved contact was not changed.");
    EXPECT_EQ(controller.state.logbookContacts[0].originalADIFMode, QStringLiteral("MFSK"));
}

TEST_F(LogbookPageTest, ImportPreviewShowsFiveRowsAndTheRest)
{
    seed(sample(2));
    QFile file(dir.filePath(QStringLiteral("six.adx")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QList<LocalQSO> six = sample(6);
    for (LocalQSO& qso : six)
        qso.callsign.replace(QStringLiteral("DL"), QStringLiteral("OE"));
    file.write(std::get<QByteArray>(ADIFLogbookExporter::exportContacts(six, ADIFExportFormat::adx)));
    file.close();
    panels->answers.push_back(file.fileName());
    child<QPushButton>("previewADX")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !controller.state.adifPreview.contacts.isEmpty(); }));
    EXPECT_TRUE(child<QWidget>("adifPreview")->isVisible());
    const QStringList rows = child<QLabel>("adifPreviewRows")->text().split(u'\n');
    ASSERT_EQ(rows.size(), 6);
    // The preview lists five contacts, and its sixth line sums up the remaining one.
    EXPECT_EQ(rows[5], QString::fromUtf8("\u2026and 1 more"));
    screenshot(QStringLiteral("logbook-import-preview.png"));
    child<QPushButton>("importADIF")->click();
    ASSERT_TRUE(test::waitUntil([&] { return controller.state.adifPreview.contacts.isEmpty(); }));
    EXPECT_EQ(child<QLabel>("logbookStatus")->text(),
              "Imported 6 ADX contacts; skipped 0 identical contacts. Nothing was uploaded.");
    // The two seeded contacts plus the six imported ones make eight.
    EXPECT_EQ(child<QLabel>("contactCount")->text(), "Contacts · 8");
}

} // namespace
} // namespace velmo::logbook_page_view_test
