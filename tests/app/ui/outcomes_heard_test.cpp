// Every outcome told once, where it is true: outcomes landing one after the other before a listener on the
// bus asks for the texts (a save's sentence and an import's refusal; a save's "Saving…" and its refusal on a
// full disk) are all read when it does, in order, and no object it was told of is read twice with the same
// text.
#include "app/ui/main_window.h"
#include "app/ui/own_files.h"
#include "app/ui/shown_state.h"
#include "app/ui/told_texts.h"
#include "logbook/file/local_logbook_store.h"
#include "support/field_limit.h"
#include "support/file_write_queues.h"
#include "support/full_file_system.h"
#include "support/isolated_text.h"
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
    // Sets up what the case needs, before the listener has read all there was.
    std::function<void(Hands)> prepare;
    // Presses what the case presses; answers once its outcomes are sure to land together.
    std::function<void(Hands)> press;
    QStringList said; // the sentences the status line holds after, in order (a refusal's cause left out)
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
    qsizetype at = 0;
    for (const QString& sentence : c.said) {
        const qsizetype found = line.indexOf(sentence, at);
        EXPECT_GE(found, at) << "\"" << sentence.toStdString() << "\" in order in \"" << line.toStdString()
                             << "\"";
        at = std::max(at, found);
    }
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
    ASSERT_TRUE(test::waitUntil([&] { return window.model().presetActions.importWaits(); }));
}

// A contact to save, and a folder with no room left.
void contactAndFullDisk(Hands hands)
{
    auto [page, window, panels, full] = hands;
    LocalQSO contact;
    contact.id = QUuid::createUuid();
    contact.startedAt = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    contact.callsign = QStringLiteral("K1ABC");
    contact.frequencyHz = 14'074'000;
    contact.mode = QSOMode::ft8;
    LogbookWindowController& logbook = window.model().logbook;
    ASSERT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(logbook.store().merge({contact})));
    logbook.reloadLogbook();
    ASSERT_TRUE(test::waitUntil([&] { return !logbook.reading(); }));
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

const QString saved = QStringLiteral("Saved for G90. Nothing was sent to the radio.");

INSTANTIATE_TEST_SUITE_P(
    Landing, OutcomesHeard,
    ::testing::Values(Case{"a save and an import's refusal",
                           AppPage::station,
                           "presetStatus",
                           {},
                           saveThenImportTooLarge,
                           {saved, QStringLiteral("Preset archive exceeds 64 KB. No data was changed.")}},
                      Case{"a JSON backup on a full disk",
                           AppPage::logbook,
                           "logbookStatus",
                           contactAndFullDisk,
                           saveOnFullDisk("saveBackup", QStringLiteral("backup.json")),
                           {"Saving the JSON backup to " + isolatedText(u"backup.json") + "…",
                            QStringLiteral("Could not save JSON backup: ")}},
                      Case{"an ADX export on a full disk",
                           AppPage::logbook,
                           "logbookStatus",
                           contactAndFullDisk,
                           saveOnFullDisk("exportADX", QStringLiteral("log.adx")),
                           {"Saving the ADX export to " + isolatedText(u"log.adx") + "…",
                            QStringLiteral("Could not save ADX export: ")}}));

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
