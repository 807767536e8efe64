#include "station/ui/station_page.h"

#include "cat/cat_hardware_safety_policy.h"
#include "cat/studio/cat_studio_state.h"
#include "common/accessible_events.h"
#include "common/fake_file_panels.h"
#include "common/focus_moves.h"
#include "common/focus_probe.h"
#include "common/held_settings_queue.h"
#include "common/killed_write.h"
#include "common/press_while_panel_asks.h"
#include "common/qt_printers.h"
#include "common/queue_blocker.h"
#include "common/wait_until.h"
#include "support/isolated_text.h"
#include "support/settings_writes.h"
#include "support/ui/page_frame.h"
#include "support/window_settings.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace velmo
{
namespace
{

// Plays the window: records page switches, stores the model and reloads the presets like the
// window's model change does.
class FakeWindow : public WindowActions
{
  public:
    FakeWindow(UserDefaults& defaults, StationState& station, FrequencyPresetStore& store)
        : defaults_(defaults), station_(station), store_(store)
    {
    }
    void showPage(AppPage page) override { shown.append(page); }
    void selectRadioModel(const QString& modelID) override
    {
        WindowSettings::setSelectedRadioModel(modelID, defaults_);
        station_.frequencyPresets = store_.load(modelID);
    }
    void refreshPage() override {}
    QList<AppPage> shown;

  private:
    UserDefaults& defaults_;
    StationState& station_;
    FrequencyPresetStore& store_;
};

class StationPageTest : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.ini")};
    FrequencyPresetStore store{defaults};
    StationState station;
    ShellState shell;
    CATStudioState studio;
    FakeWindow window{defaults, station, store};
    StationPresetController presetActions{station, store,
                                          [this] { return WindowSettings::selectedRadioModel(defaults); }};
    std::unique_ptr<StationPage> page;

    void SetUp() override
    {
        page = std::make_unique<StationPage>(defaults, station, store, presetActions, shell, links(), window);
    }
    StationCATLinks links()
    {
        return StationCATLinks{[] { return std::optional<RadioObservation>(); }, &studio};
    }

    template <typename T> T* child(const char* name) { return page->findChild<T*>(name); }
    QString label(const char* name) { return child<QLabel>(name)->text(); }
    // Deferred presses run, and the preset writes they started end.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        ASSERT_TRUE(test::waitUntil([&] {
            return !presetActions.saving() && !presetActions.exporting() && !presetActions.importing();
        }));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    void typeAndSave(const QString& name, const QString& mhz)
    {
        child<QLineEdit>("presetName")->setText(name);
        emit child<QLineEdit>("presetName")->textEdited(name);
        child<QLineEdit>("presetMHz")->setText(mhz);
        emit child<QLineEdit>("presetMHz")->textEdited(mhz);
        child<QPushButton>("savePreset")->click();
        settle();
    }
};

TEST_F(StationPageTest, ModelPickerAndGettingStartedFollowTheModel)
{
    auto* picker = child<QComboBox>("modelPicker");
    QStringList ids;
    for (int i = 0; i < picker->count(); ++i)
        ids.append(picker->itemText(i));
    EXPECT_EQ(ids, (QStringList{"G90", "G106", "X5105", "X6100", "X6200"}));
    EXPECT_EQ(picker->currentText(), "G90");
    EXPECT_EQ(child<QPushButton>("gettingStarted")->text(), "Open CAT Connection");
    child<QPushButton>("gettingStarted")->click();

    emit picker->activated(3);
    EXPECT_EQ(WindowSettings::selectedRadioModel(defaults), "X6100");
    EXPECT_EQ(label("familyLine"), "Portable SDR  ·  Portable HF/6 m SDR");
    const QString paused = title(CATReadAvailability::pausedAfterTXIndication);
    EXPECT_EQ(label("availabilityTitle"), paused);
    EXPECT_TRUE(child<StatusCard>("radioConnection")->findChildren<QLabel*>().size() > 0);
    bool cardShowsAvailability = false;
    for (QLabel* l : child<StatusCard>("radioConnection")->findChildren<QLabel*>())
        cardShowsAvailability = cardShowsAvailability || l->text() == paused;
    EXPECT_TRUE(cardShowsAvailability);
    EXPECT_FALSE(child<QWidget>("lastFrequency")->isVisibleTo(page.get()));
    child<QPushButton>("gettingStarted")->click();
    EXPECT_EQ(window.shown, (QList<AppPage>{AppPage::connection, AppPage::cat}));

    // An id outside the catalogue selects no entry and still keys the presets.
    WindowSettings::setSelectedRadioModel("X9", defaults);
    page->refresh();
    EXPECT_EQ(picker->currentIndex(), -1);
    EXPECT_EQ(label("familyLine"), "HF transceiver  ·  20 W HF SDR");
}

TEST_F(StationPageTest, SaveRemoveAndOpenInCATStudio)
{
    EXPECT_EQ(label("noPresets"), "No saved frequencies for this model.");
    typeAndSave("FT8 calling", "14.074");
    EXPECT_EQ(label("presetStatus"), "Saved for G90. Nothing was sent to the radio.");
    EXPECT_TRUE(child<QLineEdit>("presetName")->text().isEmpty());
    EXPECT_EQ(child<QLineEdit>("presetMHz")->text(), "14.074");
    EXPECT_EQ(label("presetRowName"), "FT8 calling");
    EXPECT_EQ(label("presetRowFrequency"), "14.074000 MHz");

    child<QPushButton>("openInCATStudio")->click();
    EXPECT_EQ(studio.frequencyProposalMHz, "14.074000");
    EXPECT_EQ(studio.frequencyProposalResult,
              "Preset loaded. Select Preview to format a frame; nothing will be sent.");
    EXPECT_EQ(window.shown, QList<AppPage>{AppPage::cat});

    child<QPushButton>("removePreset")->click();
    settle();
    EXPECT_EQ(label("presetStatus"), "Preset removed from this Mac.");
    EXPECT_TRUE(store.load("G90").isEmpty());
    EXPECT_NE(child<QLabel>("noPresets"), nullptr);
}

// A window started while another program writes the settings file knows no presets yet: the list says it is
// reading, never that there are none, and shows the stored presets once the file settles.
TEST_F(StationPageTest, PresetsNotReadYetAreNeverSaidToBeNone)
{
    UserDefaults scratch(dir.filePath("scratch.ini"));
    ASSERT_TRUE(std::holds_alternative<QList<FrequencyPreset>>(
        FrequencyPresetStore(scratch).add("G90", "FT8 calling", "14.074")));
    QFile source(scratch.filePath());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    // Cut inside its first line: not believed however long it stands.
    QFile file(dir.filePath("rewritten.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes.left(3)), 3);
    ASSERT_TRUE(file.flush());

    UserDefaults reader(file.fileName());
    FrequencyPresetStore readerStore(reader);
    StationState readerStation;
    readerStation.frequencyPresets = readerStore.load("G90");
    StationPage view(reader, readerStation, readerStore, presetActions, shell, links(), window);
    // As the window does: presets reloaded on a stored change, the page redrawn when the reading settles.
    QObject::connect(&reader, &UserDefaults::changed, &view, [&] {
        readerStation.frequencyPresets = readerStore.load("G90");
        view.refresh();
    });
    QObject::connect(&reader, &UserDefaults::readingSettledChanged, &view, &StationPage::refresh);
    auto* line = view.findChild<QLabel*>("noPresets");
    EXPECT_EQ(line->text(), "Reading the settings file… Another program is changing it.");
    EXPECT_FALSE(line->isHidden());

    ASSERT_EQ(file.write(bytes.mid(3)), bytes.size() - 3);
    file.close();
    ASSERT_TRUE(test::waitUntil([&] { return line->isHidden(); }));
    EXPECT_EQ(view.findChild<QLabel*>("presetRowName")->text(), "FT8 calling");
}

TEST_F(StationPageTest, ExportThenImportThroughThePanels)
{
    typeAndSave("FT8", "14.074");
    auto panels = fakes::FakeFilePanels::install();
    const QString path = dir.filePath("Velmo-Presets-G90.json");
    // An export of this archive killed a moment ago left its hidden temporary; another program keeps a file
    // of a like name there.
    const QString killed = test::leaveKilledWrite(dir.path(), 0, "Velmo-Presets-G90.json");
    const QString others = dir.filePath(".velmo-tmp-presets-backup.json");
    ASSERT_TRUE(QFile(others).open(QIODevice::WriteOnly));
    panels->answers.push_back(path);
    child<QPushButton>("exportPresets")->click();
    settle();
    EXPECT_EQ(panels->requests.at(0).request.suggestedName, "Velmo-Presets-G90.json");
    EXPECT_EQ(panels->requests.at(0).request.control, child<QPushButton>("exportPresets"))
        << "the panel asks over the pressed control's window";
    EXPECT_EQ(label("presetStatus"),
              "Saved preset backup to " + isolatedText(u"Velmo-Presets-G90.json") + ".");
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(killed)); // the chosen folder swept
    EXPECT_TRUE(QFile::exists(others));

    panels->answers.push_back(path);
    child<QPushButton>("importPresets")->click();
    settle();
    EXPECT_EQ(label("presetStatus"),
              "Imported 0 presets; skipped 1 already present. Nothing was sent to the radio.");

    // The model changes while the open panel is up: nothing is imported.
    panels->answers.push_back(path);
    child<QPushButton>("importPresets")->click();
    window.selectRadioModel("G106");
    settle();
    EXPECT_EQ(label("presetStatus"), "Radio model changed. Select the intended model and import again.");
    EXPECT_TRUE(store.load("G106").isEmpty());
}

// Export reads the presets on the settings queue, behind every write pressed before it: Save (Return in the
// name field), Remove and Export pressed while one write is under way give an archive holding what the save
// and the removal left, told once on Export's button.
TEST_F(StationPageTest, ExportHoldsWhatTheWritesPressedBeforeItLeft)
{
    typeAndSave("G90 SEED", "7.074");
    typeAndSave("FT8", "14.074");
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    auto panels = fakes::FakeFilePanels::install();
    const QString path = dir.filePath("Velmo-Presets-G90.json");
    panels->answers.push_back(path);
    auto* field = child<QLineEdit>("presetName");
    auto* exportButton = child<QPushButton>("exportPresets");
    test::AccessibleEvents events;
    {
        test::HeldSettingsQueue held;
        field->setFocus();
        QTest::keyClicks(field, "EX1");
        QTest::keyClick(field, Qt::Key_Return);
        child<QPushButton>("removePreset")->click(); // the first row: G90 SEED
        QCoreApplication::processEvents();
        exportButton->setFocus();
        QTest::keyClick(exportButton, Qt::Key_Space);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(panels->requests.empty()); // the panel waits for the read
        ASSERT_TRUE(test::waitUntil([&] { return exportButton->text() == "Exporting…"; }));
    }
    settle();
    ASSERT_EQ(panels->requests.size(), 1u);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray archive = file.readAll();
    EXPECT_TRUE(archive.contains("\"EX1\"")) << archive.toStdString();
    EXPECT_TRUE(archive.contains("\"FT8\""));
    EXPECT_FALSE(archive.contains("G90 SEED"));
    const QString saved = "Saved preset backup to " + isolatedText(u"Velmo-Presets-G90.json") + ".";
    EXPECT_EQ(label("presetStatus"), saved);
    EXPECT_EQ(exportButton->text(), "Export presets…");
    EXPECT_EQ(events.of(exportButton, QAccessible::DescriptionChanged).filter(saved).size(), 1);
}

// A second Export press while the first is under way (its read, its panel or its write) opens no second
// panel: it is told on the button that the export is still under way, once per press, and the first press's
// own outcome is still said on the button when it ends.
TEST_F(StationPageTest, ASecondExportPressIsToldTheExportIsUnderWay)
{
    typeAndSave("FT8", "14.074");
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    auto panels = fakes::FakeFilePanels::install();
    const QString first = dir.filePath("Velmo-Presets-G90.json");
    panels->answers.push_back(first);
    panels->answers.push_back(dir.filePath("second.json"));
    auto* exportButton = child<QPushButton>("exportPresets");
    exportButton->setFocus();
    const QString underWay = "The preset export is still under way.";
    const QString saved = "Saved preset backup to " + isolatedText(u"Velmo-Presets-G90.json") + ".";
    test::AccessibleEvents events;
    {
        test::HeldSettingsQueue held;
        QTest::keyClick(exportButton, Qt::Key_Space);
        QTest::keyClick(exportButton, Qt::Key_Space);
        QTest::keyClick(exportButton, Qt::Key_Space);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(panels->requests.empty());
        EXPECT_FALSE(QFile::exists(first));
        EXPECT_EQ(label("presetStatus"), underWay);
        ASSERT_TRUE(test::waitUntil([&] { return exportButton->text() == "Exporting…"; }));
    }
    settle();
    EXPECT_EQ(panels->requests.size(), 1u);
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(dir.filePath("second.json")));
    EXPECT_EQ(label("presetStatus"), saved);
    QStringList said = events.of(exportButton, QAccessible::DescriptionChanged);
    said.removeIf([&](const QString& text) { return text != saved && text != underWay; });
    EXPECT_EQ(said, (QStringList{underWay, underWay, saved}));
}

// Export presets… and Import presets… pressed again while their panel asks: no second panel, and the press
// told on its button that the export or import is still under way.
TEST_F(StationPageTest, ExportOrImportPressedAgainWhileItsPanelAsksIsToldSo)
{
    typeAndSave("FT8", "14.074");
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    auto panels = fakes::FakeFilePanels::install();
    const struct {
        const char* button;
        const char* stillUnderWay;
    } cases[] = {
        {"exportPresets", "The preset export is still under way."},
        {"importPresets", "The preset import is still under way."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        test::expectSecondPressToldWhilePanelAsks(
            *panels, child<QPushButton>(c.button), QString::fromUtf8(c.stillUnderWay),
            [&] { return !presetActions.exporting() && !presetActions.importing(); });
    }
    FilePanels::install(nullptr);
}

// The archive is a file the operator chose: its write waits on the chosen files' queue, where a slow stick
// holds it, while a preset saved after the export is stored and told meanwhile; the archive holds what was
// stored when Export was pressed.
TEST_F(StationPageTest, ASlowArchiveWriteHoldsNoLaterPresetSave)
{
    typeAndSave("FT8", "14.074");
    auto panels = fakes::FakeFilePanels::install();
    const QString path = dir.filePath("Velmo-Presets-G90.json");
    panels->answers.push_back(path);
    auto* exportButton = child<QPushButton>("exportPresets");
    // Lives until the test ends: its job may still be waking when it is released.
    test::QueueBlocker stick(chosenFileQueue());
    exportButton->click();
    ASSERT_TRUE(test::waitUntil([&] { return panels->requests.size() == 1 && presetActions.exportWaits(); }));
    child<QLineEdit>("presetName")->setText("FT4");
    child<QPushButton>("savePreset")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !presetActions.saving(); }));
    EXPECT_EQ(label("presetStatus"), "Saved for G90. Nothing was sent to the radio.");
    EXPECT_EQ(store.load("G90").size(), 2);
    EXPECT_TRUE(presetActions.exporting());
    EXPECT_TRUE(test::waitUntil([&] { return exportButton->text() == "Exporting…"; }));
    EXPECT_FALSE(QFile::exists(path));
    stick.release();
    settle();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray archive = file.readAll();
    EXPECT_TRUE(archive.contains("\"FT8\""));
    EXPECT_FALSE(archive.contains("FT4"));
    EXPECT_EQ(label("presetStatus"),
              "Saved preset backup to " + isolatedText(u"Velmo-Presets-G90.json") + ".");
    FilePanels::install(nullptr);
}

// Outcomes landing while the page is away are each on its preset line at the next show, in the order they
// came, not only the last.
TEST_F(StationPageTest, OutcomesLandingWhileAwayAreAllShownAtTheNextShow)
{
    // Away as the window puts a page away: hidden in a window that stays shown.
    QWidget host;
    page->setParent(&host);
    host.show();
    page->show();
    typeAndSave("FT8", "14.074");
    page->hide();
    typeAndSave("FT4", "14.080");
    child<QPushButton>("removePreset")->click(); // the first row: FT8
    settle();
    ASSERT_EQ(store.load("G90").size(), 1);
    page->show(); // as the window shows a page: shown, then redrawn
    page->refresh();
    EXPECT_EQ(label("presetStatus"),
              "Saved for G90. Nothing was sent to the radio. Preset removed from this Mac.");
    page->setParent(nullptr);
}

// Import reads its file on the settings queue, in turn with the preset writes pressed before it: a file put
// in place after the panel answered but before the queue reached it is read whole, and a preset the earlier
// Save stored is skipped as already present.
TEST_F(StationPageTest, ImportReadsItsFileOnTheQueueInPressOrder)
{
    UserDefaults otherDefaults{dir.filePath("other.ini")};
    FrequencyPresetStore other{otherDefaults};
    other.add("G90", "EX1", "14.074");
    other.add("G90", "FT4", "14.080");
    const QByteArray archive = std::get<QByteArray>(other.exportArchive("G90"));
    auto panels = fakes::FakeFilePanels::install();
    const QString path = dir.filePath("presets.json");
    panels->answers.push_back(path);
    auto* importButton = child<QPushButton>("importPresets");
    {
        test::HeldSettingsQueue held;
        child<QLineEdit>("presetName")->setText("EX1");
        child<QLineEdit>("presetMHz")->setText("14.074");
        child<QPushButton>("savePreset")->click();
        importButton->click();
        ASSERT_TRUE(test::waitUntil([&] { return presetActions.importWaits(); }));
        importButton->click(); // told, no second panel
        EXPECT_EQ(label("presetStatus"), "The preset import is still under way.");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(archive), archive.size());
        file.close();
        ASSERT_TRUE(test::waitUntil([&] { return importButton->text() == "Importing…"; }));
    }
    settle();
    EXPECT_EQ(panels->requests.size(), 1u);
    EXPECT_EQ(label("presetStatus"),
              "Imported 1 preset; skipped 1 already present. Nothing was sent to the radio.");
    QStringList stored;
    for (const FrequencyPreset& preset : store.load("G90"))
        stored << preset.name;
    EXPECT_EQ(stored, (QStringList{"EX1", "FT4"}));
    EXPECT_EQ(importButton->text(), "Import presets…");
}

// Save preset pressed again while the first press's write is under way: the second press is queued, not
// dropped; both are written in the order pressed, and each outcome is said once, by the control of its own
// press while that control has the focus, never by the control of another press.
TEST_F(StationPageTest, EachQueuedSavePressIsToldOnItsOwnControl)
{
    const QString saved = "Saved for G90. Nothing was sent to the radio.";
    const QString refused = "Enter a short name of 1–40 characters.";
    const QString none;
    enum class Control { field, button };
    const struct {
        const char* what;
        Control firstOn;
        QString firstName;
        Control secondOn;
        QString secondName;
        Control focusedAtEnd;
        QStringList fieldSays;
        QStringList buttonSays;
        QStringList stored;
    } cases[] = {
        {"two Returns in the name field",
         Control::field,
         "FT8 calling",
         Control::field,
         "FT4 calling",
         Control::field,
         {saved, saved},
         {},
         {"FT8 calling", "FT4 calling"}},
        // The refusal ends after the focus left its button: the field, no longer waiting, says it.
        {"Return, then Save preset refused; the focus back in the field",
         Control::field,
         "FT8 calling",
         Control::button,
         none,
         Control::field,
         {saved, refused},
         {},
         {"FT8 calling"}},
        {"Save preset, then Return refused in the field",
         Control::button,
         "FT8 calling",
         Control::field,
         none,
         Control::field,
         {refused},
         {},
         {"FT8 calling"}},
        {"Return, then Save preset; the focus stays on the button",
         Control::field,
         "FT8 calling",
         Control::button,
         "FT4 calling",
         Control::button,
         {},
         {saved},
         {"FT8 calling", "FT4 calling"}},
    };
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    auto* field = child<QLineEdit>("presetName");
    auto* save = child<QPushButton>("savePreset");
    const auto widget = [&](Control control) -> QWidget* {
        return control == Control::field ? static_cast<QWidget*>(field) : save;
    };
    // Typed by keys over what the field holds, then pressed on `control`.
    const auto press = [&](Control control, const QString& name) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, name);
        if (control == Control::field) {
            QTest::keyClick(field, Qt::Key_Return);
        } else {
            save->setFocus();
            QTest::keyClick(save, Qt::Key_Space);
        }
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        for (const FrequencyPreset& preset : store.load("G90"))
            store.remove("G90", preset.id);
        station.frequencyPresets.clear();
        page->refresh();
        test::AccessibleEvents events;
        {
            test::HeldSettingsQueue held;
            press(row.firstOn, row.firstName);
            press(row.secondOn, row.secondName);
            widget(row.focusedAtEnd)->setFocus();
            QCoreApplication::processEvents();
        }
        settle();
        // The outcomes said; a control's own description, given back as the focus returns to it, is none.
        const auto outcomesSaid = [&](QWidget* control) {
            QStringList said = events.of(control, QAccessible::DescriptionChanged);
            said.removeIf([&](const QString& text) { return text != saved && text != refused; });
            return said;
        };
        const QStringList fieldSaid = outcomesSaid(field);
        const QStringList buttonSaid = outcomesSaid(save);
        EXPECT_EQ(fieldSaid, row.fieldSays);
        EXPECT_EQ(buttonSaid, row.buttonSays);
        QStringList stored;
        for (const FrequencyPreset& preset : store.load("G90"))
            stored << preset.name;
        EXPECT_EQ(stored, row.stored);
    }
}

// A save that ends after the focus left its control is said where the focus rests on the page, also when
// the status line already holds the same sentence (and so tells nothing).
TEST_F(StationPageTest, ASaveEndingAfterTheFocusLeftIsSaidWhereItRests)
{
    const QString saved = "Saved for G90. Nothing was sent to the radio.";
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    auto* field = child<QLineEdit>("presetName");
    auto* mhz = child<QLineEdit>("presetMHz");
    const auto saveByReturn = [&](const QString& name) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, name);
        QTest::keyClick(field, Qt::Key_Return);
    };
    saveByReturn("FT8 calling");
    settle();
    ASSERT_EQ(label("presetStatus"), saved);
    test::AccessibleEvents events;
    {
        test::HeldSettingsQueue held;
        saveByReturn("FT4 calling");
        QTest::keyClick(field, Qt::Key_Tab);
        ASSERT_TRUE(mhz->hasFocus());
    }
    settle();
    QStringList said = events.of(mhz, QAccessible::DescriptionChanged);
    said.removeIf([&](const QString& text) { return text != saved; });
    EXPECT_EQ(said, QStringList{saved});
    EXPECT_TRUE(events.of(field, QAccessible::DescriptionChanged).filter(saved).isEmpty());
}

// A key acts only on the preset it was pressed for: when the list changes (a removal here, a change another
// window or process stored), a focused row control whose preset stays keeps the focus, its row kept, with
// nothing told; one whose preset went passes the focus to the card's heading, never to another preset's
// button.
// Save preset keeps the focus while it works: the button says each press's outcome once, a refusal at once
// (the same one again included) and a save once its write has ended; the status line may be out of view.
// A save held by a slow disk answers its press on Save preset: it reads "Saving…" while the write waits, and
// its own title again with the outcome.
TEST_F(StationPageTest, ASaveHeldByTheDiskSaysSoOnItsButton)
{
    auto* save = child<QPushButton>("savePreset");
    auto disk = std::make_unique<test::QueueBlocker>(settingsWriteQueue());
    child<QLineEdit>("presetName")->setText("FT8");
    emit child<QLineEdit>("presetName")->textEdited("FT8");
    child<QLineEdit>("presetMHz")->setText("14.074");
    emit child<QLineEdit>("presetMHz")->textEdited("14.074");
    save->click();
    EXPECT_TRUE(test::waitUntil([&] { return save->text() == QStringLiteral("Saving…"); }));
    disk->release();
    ASSERT_TRUE(test::waitUntil([&] { return !presetActions.saving(); }));
    settle();
    EXPECT_EQ(save->text(), QStringLiteral("Save preset"));
    EXPECT_EQ(label("presetStatus"), "Saved for G90. Nothing was sent to the radio.");
}

TEST_F(StationPageTest, SavePresetSaysItsOutcomeOnTheButton)
{
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    auto* save = child<QPushButton>("savePreset");
    // A name the field takes and the rule refuses (the field cuts a letter's marks past 30 itself, makes a
    // tab a space and leaves out what no file can carry): spaces alone, empty once trimmed.
    const QString blank = QStringLiteral("   ");
    const QString refused = "Enter a short name of 1–40 characters.";
    const struct {
        QString name;
        QString said;
    } presses[] = {
        {blank, refused},
        {blank, refused},
        {"FT8 calling", "Saved for G90. Nothing was sent to the radio."},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.name.toStdString());
        child<QLineEdit>("presetName")->setText(press.name);
        emit child<QLineEdit>("presetName")->textEdited(press.name);
        save->setFocus();
        QCoreApplication::processEvents();
        test::AccessibleEvents events;
        QTest::keyClick(save, Qt::Key_Space);
        settle();
        EXPECT_EQ(label("presetStatus"), press.said);
        EXPECT_TRUE(save->hasFocus());
        QStringList told = events.of(save, QAccessible::DescriptionChanged);
        told.removeAll(QString());
        EXPECT_EQ(told, QStringList{press.said});
    }
    EXPECT_EQ(store.load("G90").size(), 1);
}

TEST_F(StationPageTest, TheFocusStaysWithItsPresetOrGoesToTheHeading)
{
    const auto stored = [this] {
        station.frequencyPresets = store.load("G90");
        page->refresh();
    };
    // The control `name` of the row shown for preset `preset`.
    const auto control = [this](const char* name, const QString& preset) -> QWidget* {
        for (QLabel* label : page->findChildren<QLabel*>("presetRowName"))
            if (label->text() == preset && label->parentWidget()->isVisibleTo(page.get()))
                return label->parentWidget()->findChild<QPushButton*>(name);
        return nullptr;
    };
    const auto idOf = [this](const QString& preset) {
        for (const FrequencyPreset& p : store.load("G90"))
            if (p.name == preset)
                return p.id;
        return QUuid();
    };
    struct Case {
        const char* what;
        const char* start; // the focused control of Bravo's row
        std::function<void()> change;
        const char* focused;          // the object name of what holds the focus after
        const char* focusedPreset;    // the preset its row shows, if it is a row control: the same control
        const char* spoken = nullptr; // what it is spoken as, name / description, where that tells
    };
    const Case cases[] = {
        {"Space on Bravo's Remove", "removePreset",
         [&] {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
             settle();
         },
         "presetHeading", nullptr, "Saved frequencies · G90 / Preset removed from this Mac."},
        {"another window removes Bravo", "openInCATStudio",
         [&] {
             FrequencyPresetStore(defaults).remove("G90", idOf("Bravo"));
             stored();
         },
         "presetHeading", nullptr},
        {"another window adds a preset", "removePreset",
         [&] {
             FrequencyPresetStore(defaults).add("G90", "Delta", "3.573");
             stored();
         },
         "removePreset", "Bravo"},
        {"another window removes another preset", "openInCATStudio",
         [&] {
             FrequencyPresetStore(defaults).remove("G90", idOf("Alpha"));
             stored();
         },
         "openInCATStudio", "Bravo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const FrequencyPreset& p : store.load("G90"))
            store.remove("G90", p.id);
        stored();
        typeAndSave("Alpha", "14.074");
        typeAndSave("Bravo", "7.074");
        typeAndSave("Charlie", "21.074");
        test::FocusMoves moves(page.get(), [](QWidget* widget) { return widget->objectName(); });
        QWidget* start = control(c.start, "Bravo");
        const test::FocusOutcome outcome = test::focusAfter(page.get(), start, [&] {
            moves.clear();
            c.change();
        });
        ASSERT_NE(outcome.focused, nullptr);
        EXPECT_EQ(outcome.focused->objectName(), c.focused);
        if (c.focusedPreset) {
            // Its row kept: the very control keeps the focus, and no move is told.
            EXPECT_EQ(outcome.focused, start);
            EXPECT_EQ(outcome.focused, control(c.focused, c.focusedPreset));
            EXPECT_EQ(moves.arrivals, QStringList());
        } else {
            // Once, straight to the heading, never through other presets' buttons: a screen reader speaks
            // every move; the heading says the outcome on arrival.
            EXPECT_EQ(moves.arrivals, QStringList{QString::fromLatin1(c.focused)});
            EXPECT_EQ(moves.spokenOnArrival, QStringList{test::FocusMoves::spoken(outcome.focused)});
        }
        if (c.spoken) {
            EXPECT_EQ(test::FocusMoves::spoken(outcome.focused), QString::fromUtf8(c.spoken));
        }
        EXPECT_EQ(idOf("Bravo").isNull(), c.focusedPreset == nullptr);
    }

    // From the heading the focus rests on, Tab goes on to the control after it on screen.
    child<QLabel>("presetHeading")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(test::spokenName(QApplication::focusWidget()), "Preset name");

    // Rows built at run time are read and tabbed in the order shown.
    const auto focusable = [](QWidget* widget) {
        return (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->focusProxy() == nullptr;
    };
    EXPECT_EQ(test::accessibleOrder(page.get(), focusable), test::screenOrder(page.get(), focusable));
    QWidget* importButton = child<QWidget>("importPresets");
    const QStringList onScreen = test::screenOrder(page.get());
    // After the last row Tab comes round to the top of the page.
    const QStringList rows = onScreen.mid(onScreen.indexOf("Import presets…") + 1);
    EXPECT_EQ(test::tabOrder(page.get(), importButton).mid(0, rows.size()), rows);
}

// A press is taken, never lost because the list changed under it: Remove pressed while another preset's save
// lands (a key's press before it and its release after; the accessibility action just before it) removes its
// preset, told on the heading the focus goes to.
TEST_F(StationPageTest, APressOnTheListIsTakenWhileTheListChanges)
{
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    const auto removeOf = [this](const QString& preset) -> QPushButton* {
        for (QLabel* label : page->findChildren<QLabel*>("presetRowName"))
            if (label->text() == preset && label->parentWidget()->isVisibleTo(page.get()))
                return label->parentWidget()->findChild<QPushButton*>("removePreset");
        return nullptr;
    };
    // Another preset's save lands, as the list shows it.
    const auto saveLands = [this] {
        FrequencyPresetStore(defaults).add("G90", "Delta", "3.573");
        station.frequencyPresets = store.load("G90");
        page->refresh();
    };
    const struct {
        const char* what;
        std::function<void(QPushButton*)> press;
    } cases[] = {
        {"Space pressed, the save lands, Space let go",
         [&](QPushButton* remove) {
             remove->setFocus();
             QTest::keyPress(remove, Qt::Key_Space);
             saveLands();
             QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Space);
         }},
        {"pressed through the accessibility action, the save landing just after",
         [&](QPushButton* remove) {
             child<QLineEdit>("presetMHz")->setFocus();
             QAccessible::queryAccessibleInterface(remove)->actionInterface()->doAction(
                 QAccessibleActionInterface::pressAction());
             saveLands();
             QTest::qWait(300);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const FrequencyPreset& preset : store.load("G90"))
            store.remove("G90", preset.id);
        station.frequencyPresets.clear();
        page->refresh();
        typeAndSave("Alpha", "14.074");
        typeAndSave("Bravo", "7.074");
        QPushButton* remove = removeOf("Bravo");
        ASSERT_NE(remove, nullptr);
        c.press(remove);
        settle();
        QStringList stored;
        for (const FrequencyPreset& preset : store.load("G90"))
            stored << preset.name;
        EXPECT_EQ(stored, (QStringList{"Alpha", "Delta"}));
        EXPECT_EQ(label("presetStatus"), "Preset removed from this Mac.");
    }
}

} // namespace
} // namespace velmo
