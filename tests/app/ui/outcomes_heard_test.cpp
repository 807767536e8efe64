// Every outcome told once, where it is true: outcomes of different presses landing one after the other before
// a listener on the bus asks for the texts (a save's sentence and an import's refusal) are both read when it
// does, in order; a save's "Saving … to …" followed by its refusal on a full disk is read as the refusal
// alone, the work it told of having ended; and no object it was told of is read twice with the same text.
#include "app/ui/main_window.h"
#include "app/ui/own_files.h"
#include "app/ui/shown_state.h"
#include "app/ui/told_texts.h"
#include "logbook/adif/adif_export.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook/logbook_queue.h"
#include "logbook/logbook_window_controller.h"
#include "support/field_limit.h"
#include "support/file_write_queues.h"
#include "support/full_file_system.h"
#include "support/queued_action.h"
#include "support/ui/bounded_field.h"
#include "support/ui/told_once_per_turn.h"

#include "common/fake_file_panels.h"
#include "common/held_settings_queue.h"
#include "common/qt_printers.h"
#include "common/queue_blocker.h"
#include "common/wait_until.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace velmo
{
namespace
{

// What a case presses with.
struct Hands {
    Page* page;
    MainWindow& window;
    fakes::FakeFilePanels& panels;
    std::optional<test::FullFileSystem>& full;
};

struct Case {
    const char* what;
    AppPage page;
    const char* statusLine;
    const char* described; // the control whose description repeats the status line
    // Sets up what the case needs, before the listener has read all there was.
    std::function<void(Hands)> prepare;
    // Presses what the case presses; answers once its outcomes are sure to land together.
    std::function<void(Hands)> press;
    QStringList said; // the sentences the status line holds after, in order
};

QString heard(const std::vector<test::HeardOnBus::Read>& reads)
{
    QStringList lines;
    for (const auto& read : reads)
        lines << read.what + (read.description ? " DESC '" : " NAME '") + read.text + "'" +
                     (read.unchanged ? " unchanged" : "");
    return lines.join(u'\n');
}

class OutcomesHeard : public ::testing::TestWithParam<Case>
{
  protected:
    test::OwnFiles files;
    std::unique_ptr<MainWindow> window = test::shownWindow(files.defaults);
    std::shared_ptr<fakes::FakeFilePanels> panels = fakes::FakeFilePanels::install();
    std::optional<test::FullFileSystem> full;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.what;
}

TEST_P(OutcomesHeard, EachOnceAndInOrder)
{
    const Case& c = GetParam();
    window->showPage(c.page);
    Page* page = window->currentPage();
    ASSERT_TRUE(test::waitUntil([&] { return !window->model().logbook.reading(); }));
    test::HeardOnBus bus;
    if (c.prepare)
        c.prepare({page, *window, *panels, full});
    QCoreApplication::processEvents();
    bus.listenerReads(); // the listener has taken all there was
    c.press({page, *window, *panels, full});
    // Every action of the page's controllers delivered (the chosen file's write included).
    ASSERT_TRUE(test::waitUntil([&] {
        return !QueuedAction::inFlight(&window->model().presetActions) &&
               !QueuedAction::inFlight(&window->model().logbook);
    }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const std::vector<test::HeardOnBus::Read> reads = bus.listenerReads();
    const QString line = page->findChild<QLabel*>(c.statusLine)->text();
    EXPECT_EQ(line, c.said.join(u' '));
    EXPECT_EQ(page->findChild<QWidget*>(c.described)->accessibleDescription(), line);
    bool lineRead = false;
    for (const auto& read : reads) {
        EXPECT_FALSE(read.unchanged) << heard(reads).toStdString();
        lineRead = lineRead || (!read.description && read.text == line);
    }
    EXPECT_TRUE(lineRead) << heard(reads).toStdString();
}

// Both land on the settings queue one after the other: the save and then the import of a file over the
// archive's 64 KB.
void saveThenImportTooLarge(Hands hands)
{
    auto [page, window, panels, full] = hands;
    const QString big = QDir::temp().filePath(QStringLiteral("velmo-presets-too-large.json"));
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(70 * 1024, ' '));
    file.close();
    panels.answers.push_back(big);
    auto* name = page->findChild<QLineEdit*>("presetName");
    auto* importButton = page->findChild<QPushButton*>("importPresets");
    test::HeldSettingsQueue held;
    name->setFocus();
    QTest::keyClicks(name, "PRE1");
    QTest::keyClick(name, Qt::Key_Return);
    importButton->setFocus();
    QTest::keyClick(importButton, Qt::Key_Space);
    const StationPresetController& presets = window.model().presetActions;
    ASSERT_TRUE(test::waitUntil([&] { return presets.importWaits(); }));
}

// A contact in the logbook.
LocalQSO storedContact(MainWindow& window)
{
    LocalQSO contact;
    contact.id = QUuid::createUuid();
    contact.startedAt = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    contact.callsign = QStringLiteral("K1ABC");
    contact.frequencyHz = 14'074'000;
    contact.mode = QSOMode::ft8;
    LogbookWindowController& logbook = window.model().logbook;
    EXPECT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(logbook.store().merge({contact})));
    logbook.reloadLogbook();
    EXPECT_TRUE(test::waitUntil([&] { return !logbook.reading(); }));
    return contact;
}

// A contact to save, and a folder with no room left.
void contactAndFullDisk(Hands hands)
{
    auto [page, window, panels, full] = hands;
    storedContact(window);
    full.emplace();
    ASSERT_TRUE(full->valid());
    full->fill();
}

// "Saving the … to …" and the refusal of the full disk, the second at once after the first.
std::function<void(Hands)> saveOnFullDisk(const char* button, const QString& name)
{
    return [button, name](Hands hands) {
        auto [page, window, panels, full] = hands;
        panels.answers.push_back(full->path(name));
        auto* pressed = page->findChild<QPushButton*>(button);
        auto* line = page->findChild<QLabel*>("logbookStatus");
        // The write waits until "Saving … to …" is on the line; meanwhile the listener is busy reading other
        // things (the closed panel's, the button it came back to), not the line.
        test::QueueBlocker disk(chosenFileQueue());
        pressed->setFocus();
        QTest::keyClick(pressed, Qt::Key_Space);
        ASSERT_TRUE(test::waitUntil([&] { return line->text().startsWith(QStringLiteral("Saving the ")); }));
        QAccessible::queryAccessibleInterface(pressed)->text(QAccessible::Name);
    };
}

// Three presses of a save, each with another value in `field`, held on `queue` so that their sentences land
// one after the other, before the listener reads the first.
void threeSaves(Hands hands, const char* field, const char* button, SerialQueue& queue)
{
    auto* typed = hands.page->findChild<QLineEdit*>(field);
    auto* pressed = hands.page->findChild<QPushButton*>(button);
    test::QueueBlocker held(queue);
    for (const char* value : {"K1ABC", "K1ABD", "K1ABE"}) {
        typed->setFocus();
        QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typed, value);
        pressed->setFocus();
        QTest::keyClick(pressed, Qt::Key_Space);
    }
}

const QString ownADI = QDir::temp().filePath(QStringLiteral("velmo-outcomes-own.adi"));

// A stored contact, and an ADI file of it.
void contactAndItsADI(Hands hands)
{
    QFile file(ownADI);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(std::get<QByteArray>(
        ADIFLogbookExporter::exportContacts({storedContact(hands.window)}, ADIFExportFormat::adi)));
}

// The file previewed ("Checking … locally…", then "ADI preview ready. Review the contacts, then select Import
// reviewed contacts."), then imported: the instruction followed.
void previewThenImport(Hands hands)
{
    auto [page, window, panels, full] = hands;
    panels.answers.push_back(ownADI);
    auto* preview = page->findChild<QPushButton*>("previewADI");
    preview->setFocus();
    QTest::keyClick(preview, Qt::Key_Space);
    const LogbookPageState& state = window.model().logbook.state;
    ASSERT_TRUE(test::waitUntil([&] { return !state.adifPreview.contacts.isEmpty(); }));
    auto* import = page->findChild<QPushButton*>("importADIF");
    import->setFocus();
    QTest::keyClick(import, Qt::Key_Space);
}

const QString saved = QStringLiteral("Saved for G90. Nothing was sent to the radio.");

INSTANTIATE_TEST_SUITE_P(
    Landing, OutcomesHeard,
    ::testing::Values(
        Case{"a save and an import's refusal",
             AppPage::station,
             "presetStatus",
             "presetHeading",
             {},
             saveThenImportTooLarge,
             {saved, QStringLiteral("Preset archive exceeds 64 KB. No data was changed.")}},
        Case{"three preset saves",
             AppPage::station,
             "presetStatus",
             "presetHeading",
             {},
             [](Hands hands) { threeSaves(hands, "presetName", "savePreset", settingsWriteQueue()); },
             {saved}},
        Case{"three contacts saved",
             AppPage::logbook,
             "logbookStatus",
             "contactList",
             {},
             [](Hands hands) {
                 threeSaves(hands, "qsoCallsign", "saveContact",
                            logbookQueue(hands.window.model().logbook.store()));
             },
             {QStringLiteral("Saved contact locally. Nothing was sent to the radio.")}},
        Case{"an ADI preview, then its import",
             AppPage::logbook,
             "logbookStatus",
             "contactList",
             contactAndItsADI,
             previewThenImport,
             {QStringLiteral("Imported 0 ADI contacts; skipped 1 identical contact. Nothing was uploaded.")}},
        Case{"a JSON backup on a full disk",
             AppPage::logbook,
             "logbookStatus",
             "contactList",
             contactAndFullDisk,
             saveOnFullDisk("saveBackup", QStringLiteral("backup.json")),
             {QStringLiteral("Could not save JSON backup: the disk is full.")}},
        Case{"an ADX export on a full disk",
             AppPage::logbook,
             "logbookStatus",
             "contactList",
             contactAndFullDisk,
             saveOnFullDisk("exportADX", QStringLiteral("log.adx")),
             {QStringLiteral("Could not save ADX export: the disk is full.")}}));

// A preview pressed again and cancelled tells nothing new: the outcome before the first preview (a saved
// backup, two presses old) is not told again as the newest sentence, and no line says a preview still shows.
TEST(CancelledPreview, TellsNothingNew)
{
    test::OwnFiles files;
    const std::unique_ptr<MainWindow> window = test::shownWindow(files.defaults);
    const std::shared_ptr<fakes::FakeFilePanels> panels = fakes::FakeFilePanels::install();
    std::optional<test::FullFileSystem> full;
    window->showPage(AppPage::logbook);
    Page* page = window->currentPage();
    LogbookWindowController& logbook = window->model().logbook;
    ASSERT_TRUE(test::waitUntil([&] { return !logbook.reading(); }));
    contactAndItsADI({page, *window, *panels, full});
    auto* line = page->findChild<QLabel*>("logbookStatus");
    const auto press = [&](const char* name) {
        auto* button = page->findChild<QPushButton*>(name);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    };
    for (const char* again : {"previewADI", "previewADX", "previewBackup"}) {
        SCOPED_TRACE(again);
        panels->answers.push_back(QDir::temp().filePath(QStringLiteral("velmo-outcomes-backup.json")));
        press("saveBackup");
        ASSERT_TRUE(test::waitUntil([&] { return line->text().startsWith(QStringLiteral("Saved a full")); }));
        const QString saved = line->text();
        panels->answers.push_back(ownADI);
        press("previewADI");
        ASSERT_TRUE(test::waitUntil([&] { return !logbook.state.adifPreview.contacts.isEmpty(); }));
        QCoreApplication::processEvents();

        test::HeardOnBus bus;
        bus.listenerReads();
        panels->holding = true;
        press(again);
        ASSERT_TRUE(test::waitUntil([&] { return panels->held() == 1; }));
        panels->answerHeld(std::nullopt);
        panels->holding = false;
        ASSERT_TRUE(test::waitUntil([&] { return !QueuedAction::inFlight(&logbook); }));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        for (const auto& read : bus.listenerReads()) {
            EXPECT_FALSE(read.text.contains(saved)) << heard({read}).toStdString();
            EXPECT_FALSE(read.text.contains(QStringLiteral("preview ready"))) << heard({read}).toStdString();
        }
        EXPECT_NE(line->text(), saved);
    }
}

// Keys typed past a field's limit in one burst are told "Cut to fit" once, to a listener that reads each
// telling as it comes; a key taken whole ends the burst, and the next cut is told again.
TEST(CutToFit, ToldOncePerBurstToAReadingListener)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    boundField(field, FieldLimit::characters(5));
    column->addWidget(field);
    window.show();
    field->setFocus();
    test::HeardOnBus bus;
    const auto cutsRead = [&](const char* keys) {
        int told = 0;
        for (const char* key = keys; *key != 0; ++key) {
            if (*key == '<')
                QTest::keyClick(field, Qt::Key_Backspace);
            else
                QTest::keyClick(field, *key);
            QCoreApplication::processEvents();
            for (const auto& read : bus.listenerReads())
                told += read.description && read.text.contains(QStringLiteral("Cut to fit")) ? 1 : 0;
        }
        return told;
    };
    const struct {
        const char* keys;
        int told;
    } bursts[] = {
        {"abcde", 0},    // up to the limit: nothing cut
        {"fghijklm", 1}, // eight keys past it
        {"<", 0},        // taken whole: the telling goes
        {"xyzxyz", 1},   // a new burst past the limit
    };
    for (const auto& burst : bursts)
        EXPECT_EQ(cutsRead(burst.keys), burst.told) << burst.keys;
    EXPECT_EQ(field->text(), QStringLiteral("abcdx"));
}

// A listener's read of a name or a description, through the interface every widget gets (the ones standing
// behind it kept: a bounded line's editing, a button's press), lets the text's next change be told.
TEST(TextsRead, EveryWidgetsReadsAreNoted)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("Ready."));
    auto* button = new QPushButton(QStringLiteral("Save preset"));
    auto* line = new QLineEdit;
    boundField(line, FieldLimit::characters(40));
    for (QWidget* widget :
         {static_cast<QWidget*>(label), static_cast<QWidget*>(button), static_cast<QWidget*>(line)})
        column->addWidget(widget);
    window.show();
    int passed = 0;
    ToldOncePerTurn listener([&](QAccessibleEvent*) { ++passed; });
    for (QWidget* widget :
         {static_cast<QWidget*>(label), static_cast<QWidget*>(button), static_cast<QWidget*>(line)}) {
        SCOPED_TRACE(widget->metaObject()->className());
        for (const bool description : {false, true}) {
            QAccessibleEvent event(widget,
                                   description ? QAccessible::DescriptionChanged : QAccessible::NameChanged);
            passed = 0;
            listener.take(&event);
            listener.take(&event);
            EXPECT_EQ(passed, 1);
            EXPECT_TRUE(ToldOncePerTurn::unread(widget, description));
            QAccessible::queryAccessibleInterface(widget)->text(description ? QAccessible::Description
                                                                            : QAccessible::Name);
            EXPECT_FALSE(ToldOncePerTurn::unread(widget, description));
            listener.take(&event);
            EXPECT_EQ(passed, 2);
        }
    }
    EXPECT_NE(QAccessible::queryAccessibleInterface(line)->editableTextInterface(), nullptr);
    EXPECT_NE(QAccessible::queryAccessibleInterface(button)->actionInterface(), nullptr);
}

} // namespace
} // namespace velmo
