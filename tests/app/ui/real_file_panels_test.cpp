// The application's own start-up and its real file dialogs, driven as an operator would: find the panel
// among the top-level widgets, type a path, accept.
#include "app/ui/application_startup.h"
#include "app/ui/main_window.h"
#include "app/ui/reruv_iveveda_app.h"
#include "common/focus_probe.h"
#include "common/wait_until.h"
#include "ft8/report/digital_decode_report.h"
#include "recording/ui/digital_page.h"
#include "support/isolated_text.h"
#include "support/path_look.h"
#include "support/ui/dialog_file_panels.h"

#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <map>

using namespace velmo;
using namespace std::chrono_literals;

namespace
{

QFileDialog* shownPanel()
{
    QFileDialog* found = nullptr;
    test::waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog && dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

void typeAndAccept(QFileDialog* panel, const QString& path)
{
    panel->findChild<QLineEdit*>("fileNameEdit")->setText(path);
    auto* buttons = panel->findChild<QDialogButtonBox*>("buttonBox");
    QPushButton* accept = buttons->button(
        panel->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save : QDialogButtonBox::Open);
    ASSERT_NE(accept, nullptr);
    accept->click();
}

QString canonical(const QString& folder)
{
    return QFileInfo(folder).canonicalFilePath();
}

// Points HOME and the working folder elsewhere for one test, and puts them back.
class HomeAndWorkingFolder
{
  public:
    HomeAndWorkingFolder(const QString& home, const QString& working)
        : home_(qgetenv("HOME")), working_(QDir::currentPath())
    {
        qputenv("HOME", QFile::encodeName(home));
        QDir::setCurrent(working);
    }
    ~HomeAndWorkingFolder()
    {
        qputenv("HOME", home_);
        QDir::setCurrent(working_);
    }

  private:
    QByteArray home_;
    QString working_;
};

class RealFilePanels : public ::testing::Test
{
  protected:
    void SetUp() override { prepareApplication(defaults); }
    void TearDown() override { FilePanels::install(nullptr); }

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.ini")};
};

TEST_F(RealFilePanels, StartUpInstallsTheDialogPanels)
{
    EXPECT_NE(dynamic_cast<DialogFilePanels*>(&FilePanels::current()), nullptr);
    EXPECT_EQ(DialogFilePanels::defaultSuffix({"JSON (*.json)", "All (*)"}), "json");
    EXPECT_EQ(DialogFilePanels::defaultSuffix({"Plain text (*.txt *.text)"}), "txt");
    EXPECT_EQ(DialogFilePanels::defaultSuffix({"Anything (*)"}), "");
}

TEST_F(RealFilePanels, ARecordingOpenedAndItsReportSavedThroughTheDialogs)
{
    MainWindow window(defaults);
    window.show();
    window.showPage(AppPage::digital);
    QCoreApplication::processEvents();

    window.currentPage()->findChild<QPushButton*>("chooseWAVFile")->click();
    QFileDialog* open = shownPanel();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->windowTitle(), "Choose WAV file");
    EXPECT_EQ(open->windowModality(), Qt::WindowModal);
    EXPECT_EQ(open->parentWidget(), &window);
    EXPECT_EQ(open->nameFilters(), QStringList{"WAV audio (*.wav *.wave)"});
    EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
    typeAndAccept(open, QString(VELMO_TEST_DATA_DIR) + "/ft8-real/191111_110130.wav");

    const DigitalPageState& s = window.model().recording.state;
    ASSERT_TRUE(test::waitUntil([&] { return s.ft8.scan.result && !s.waterfallInProgress; }));
    Page* page = window.currentPage();
    EXPECT_EQ(page->findChild<QLabel*>("wavFileName")->text(), "191111_110130.wav");
    EXPECT_EQ(page->findChild<QLabel*>("ft8RecordingStatus")->text(),
              "Whole-file FT8 scan finished for 191111_110130.wav.");

    page->findChild<QPushButton*>("saveFT8Report")->click();
    QFileDialog* save = shownPanel();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(save->windowModality(), Qt::WindowModal);
    EXPECT_EQ(save->findChild<QLineEdit*>("fileNameEdit")->text(), "Velmo-FT8-191111_110130.json");
    EXPECT_EQ(save->defaultSuffix(), "json");
    // Typed without its suffix: the panel adds it.
    typeAndAccept(save, dir.filePath("night-report"));
    ASSERT_TRUE(test::waitUntil([&] { return !s.ft8.scan.reportStatus.text.isEmpty(); }));
    EXPECT_EQ(s.ft8.scan.reportStatus.text,
              "Saved FT8 result report to " + isolatedText(u"night-report.json") + ".");

    QFile file(dir.filePath("night-report.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const DigitalDecodeReport report = DigitalDecodeReport::decode(bytes.toStdString());
    EXPECT_EQ(report.mode, "FT8");
    EXPECT_EQ(report.sourceFileName, "191111_110130.wav");
    EXPECT_TRUE(report.completed);
    ASSERT_FALSE(report.messages.empty());
    EXPECT_EQ(report.messages.size(), s.ft8.scan.result->readableMessages().size());
}

TEST_F(RealFilePanels, AnswersGoOnlyToARequesterThatStillExists)
{
    auto* requester = new QWidget;
    requester->show();
    bool answered = false;
    FilePanels::current().open({"Pick", {"Any (*)"}, dir.path(), {}, {}}, requester,
                               [&](std::optional<QString>) { answered = true; });
    QPointer<QFileDialog> panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    const QPointer<QFileSystemModel> reader = panel->findChild<QFileSystemModel*>();
    ASSERT_NE(reader, nullptr);
    delete requester; // the panel goes with it, and nobody is answered
    EXPECT_TRUE(test::waitUntil([&] { return panel.isNull(); }));
    EXPECT_FALSE(answered);
    // Its folder reader, taken out of it, ends too once it has nothing left to read.
    EXPECT_TRUE(test::waitUntil([&] { return reader.isNull(); }));

    std::optional<QString> answer = QString("unset");
    QWidget other;
    other.show();
    FilePanels::current().open({"Pick", {"Any (*)"}, dir.path(), {}, {}}, &other,
                               [&](std::optional<QString> path) { answer = path; });
    panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    panel->reject();
    ASSERT_TRUE(test::waitUntil([&] { return answer != QString("unset"); }));
    EXPECT_EQ(answer, std::nullopt);
}

// The file panels shown: each over the window it asks in, with its title.
std::map<QWidget*, QString> shownPanels()
{
    std::map<QWidget*, QString> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QFileDialog*>(widget) && widget->isVisible())
            shown[widget->parentWidget()] = widget->windowTitle();
    return shown;
}

QFileDialog* panelOver(QWidget* window)
{
    QFileDialog* found = nullptr;
    test::waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(widget);
                dialog && dialog->isVisible() && dialog->parentWidget() == window)
                found = dialog;
        return found != nullptr;
    });
    return found;
}

// A press as a screen reader or voice control makes it: the button's accessibility action, which a panel's
// modality does not stop.
void pressByAction(QWidget* root, const char* name)
{
    auto* button = root->findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
}

// Each window asks its own question, over itself, whichever window is active: with the Settings window's
// panel asking (and active, as on a desktop), a press in the main window opens its panel over the main
// window. A press of another control behind that panel brings it forward and waits its turn: its own panel
// opens over the main window once that one is answered.
TEST_F(RealFilePanels, EachWindowAsksItsOwnQuestionAndAPressBehindAPanelWaitsItsTurn)
{
    ReruvIvevedaApp app(defaults);
    const QPointer<MainWindow> main = app.openWindow();
    main->showPage(AppPage::station);
    const QPointer<QWidget> settings = app.showSettings(main);
    const StationPresetController& presets = main->model().presetActions;

    pressByAction(settings, "exportLogs");
    QFileDialog* logs = panelOver(settings);
    ASSERT_NE(logs, nullptr);
    EXPECT_EQ(logs->windowTitle(), "Export all family logs…");
    ASSERT_TRUE(test::activate(logs));

    pressByAction(main, "exportPresets");
    QFileDialog* exportPanel = panelOver(main);
    ASSERT_NE(exportPanel, nullptr) << "a press in another window opens its own panel";
    EXPECT_EQ(exportPanel->windowTitle(), "Export presets");
    EXPECT_EQ(exportPanel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(shownPanels(),
              (std::map<QWidget*, QString>{{settings, "Export all family logs…"}, {main, "Export presets"}}));

    ASSERT_TRUE(test::activate(logs));
    pressByAction(main, "importPresets");
    QCoreApplication::processEvents();
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == exportPanel; }))
        << "the panel asking over the window comes forward";
    EXPECT_EQ(shownPanels().size(), 2u) << "one question at a time per window";
    EXPECT_TRUE(presets.importing()) << "the press waits its turn";

    exportPanel->reject();
    QFileDialog* importPanel = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        importPanel = panelOver(main);
        return importPanel && importPanel->windowTitle() == "Import presets";
    })) << "the waiting press asks once the panel before it is answered";
    EXPECT_FALSE(presets.exporting());
    importPanel->reject();
    ASSERT_TRUE(test::waitUntil([&] { return !presets.importing(); }));
    logs->reject();
    ASSERT_TRUE(test::waitUntil([&] { return shownPanels().empty(); }));
    settings->close();
    main->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The control whose panel asks, pressed again behind it (the accessibility action reaches it), asks the same
// question: that panel comes forward, no second opens, and it still answers the first press.
TEST_F(RealFilePanels, AControlPressedAgainBehindItsPanelBringsItForward)
{
    MainWindow window(defaults);
    window.show();
    window.showPage(AppPage::digital);
    QCoreApplication::processEvents();

    QPushButton* choose = window.currentPage()->findChild<QPushButton*>("chooseWAVFile");
    choose->click();
    QFileDialog* open = panelOver(&window);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->windowTitle(), "Choose WAV file");
    choose->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownPanels().size(), 1u);

    typeAndAccept(open, QString(VELMO_TEST_DATA_DIR) + "/ft8-real/191111_110130.wav");
    const DigitalPageState& s = window.model().recording.state;
    EXPECT_TRUE(test::waitUntil([&] { return s.wavFileName == "191111_110130.wav"; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(shownPanels().empty());
}

// A press of a control whose panel asks, made behind that panel (the accessibility action reaches it), is
// told that the work is still under way where the operator is: on the control holding the focus in the panel,
// not only on the window behind it. The panel cancelled, no control says it any more.
TEST_F(RealFilePanels, APressBehindItsPanelIsToldInThePanel)
{
    ReruvIvevedaApp app(defaults);
    const QPointer<MainWindow> main = app.openWindow();
    main->showPage(AppPage::station);
    const StationPresetController& presets = main->model().presetActions;
    const QString stillUnderWay = QStringLiteral("The preset export is still under way.");

    pressByAction(main, "exportPresets");
    QPointer<QFileDialog> panel = panelOver(main);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(test::activate(panel));
    QWidget* resting = QApplication::focusWidget();
    ASSERT_NE(resting, nullptr);
    ASSERT_EQ(resting->window(), panel.data());

    pressByAction(main, "exportPresets");
    QCoreApplication::processEvents();
    EXPECT_EQ(shownPanels().size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), resting);
    EXPECT_EQ(resting->accessibleDescription(), stillUnderWay);

    panel->reject();
    ASSERT_TRUE(test::waitUntil([&] { return !presets.exporting(); }));
    QCoreApplication::processEvents();
    for (const QWidget* widget : main->findChildren<QWidget*>())
        EXPECT_FALSE(widget->accessibleDescription().contains(stillUnderWay))
            << widget->objectName().toStdString();
    main->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A question whose control's window is gone (hidden, closed) asks over the main window, never over nothing.
TEST_F(RealFilePanels, AQuestionWhoseWindowIsGoneAsksOverTheMainWindow)
{
    MainWindow window(defaults);
    window.show();
    QWidget closed;
    auto* control = new QPushButton(&closed);
    QObject requester;
    FilePanelRequest request{"Pick", {"Any (*)"}, dir.path(), {}, control};
    std::optional<QString> answer = QString("unset");
    FilePanels::current().open(request, &requester, [&](std::optional<QString> path) { answer = path; });
    QFileDialog* panel = panelOver(&window);
    ASSERT_NE(panel, nullptr);
    panel->reject();
    ASSERT_TRUE(test::waitUntil([&] { return answer != QString("unset"); }));
    EXPECT_EQ(answer, std::nullopt);
}

// While the folder of the file chosen last is looked at (off the window's thread, here on a disk that does
// not answer), the question already asks over its window: another control's press waits its turn, and once
// the look has run past its bound each panel opens in the home folder and says why, the second without
// looking again at the folder whose look is still under way.
TEST_F(RealFilePanels, PressesWhileTheStartFolderIsLookedAtWaitTheirTurn)
{
    const QString remembered = dir.filePath("share");
    ASSERT_TRUE(QDir().mkpath(remembered));
    const QString home = dir.filePath("home");
    ASSERT_TRUE(QDir().mkpath(home));
    const HomeAndWorkingFolder environment(home, dir.path());
    ASSERT_EQ(defaults.setString(DialogFilePanels::lastFolderKey, remembered), std::nullopt);
    // The disk answers once the test ends, however it ends.
    auto answering = std::make_shared<std::atomic<bool>>(false);
    auto looks = std::make_shared<std::atomic<int>>(0);
    const std::shared_ptr<void> answersAtTheEnd(nullptr, [answering](void*) {
        *answering = true;
        setPathLooker({});
    });
    setPathLooker([answering, looks, remembered](const QString& path) {
        if (path == remembered) {
            ++*looks;
            while (!*answering)
                QThread::msleep(5);
        }
        return PathLook{true, QFileInfo(path).exists(), QFileInfo(path).isDir()};
    });
    ReruvIvevedaApp app(defaults);
    const QPointer<MainWindow> main = app.openWindow();
    main->showPage(AppPage::station);
    const StationPresetController& presets = main->model().presetActions;

    pressByAction(main, "importPresets");
    ASSERT_TRUE(test::waitUntil([&] { return *looks == 1; }));
    pressByAction(main, "exportPresets");
    QFileDialog* first = panelOver(main);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), "Import presets");
    EXPECT_EQ(canonical(first->directory().absolutePath()), canonical(home));
    const QString said = "The folder of the file chosen last, " + isolatedText(remembered) +
                         ", did not answer within half a second, so this panel opened in the home folder.";
    EXPECT_EQ(first->accessibleDescription(), said);
    EXPECT_EQ(first->findChild<QLineEdit*>("fileNameEdit")->accessibleDescription(), said);
    EXPECT_TRUE(presets.exporting()) << "the press waits its turn";

    first->reject();
    QFileDialog* second = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        second = panelOver(main);
        return second && second->windowTitle() == "Export presets";
    }));
    EXPECT_EQ(second->accessibleDescription(), said);
    EXPECT_EQ(*looks, 1) << "a folder whose look is overdue is not looked at again";
    second->reject();
    ASSERT_TRUE(test::waitUntil([&] { return !presets.exporting() && !presets.importing(); }));
    main->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Quit while a panel asks, and the close of the window it asks over: the panel closes as a cancelled one
// does, and so does every press waiting on it; Quit's keys quit from the panel too, and every window closes.
TEST_F(RealFilePanels, QuitAndTheWindowsCloseWhileAPanelAsks)
{
    ReruvIvevedaApp app(defaults);
    const QPointer<MainWindow> main = app.openWindow();
    main->showPage(AppPage::station);
    const StationPresetController& presets = main->model().presetActions;

    pressByAction(main, "exportPresets");
    ASSERT_NE(panelOver(main), nullptr);
    pressByAction(main, "importPresets");
    ASSERT_TRUE(test::waitUntil([&] { return presets.importing(); }));
    // What a window manager's close of the main window runs first (X11), so the close is not dropped.
    DialogFilePanels::closePanelsOver(main);
    ASSERT_TRUE(test::waitUntil([&] { return !presets.exporting() && !presets.importing(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(shownPanels().empty()) << "the waiting press opens no panel over a closing window";

    // The Close keys close the panel, the window with the focus, as they close a secondary window.
    pressByAction(main, "exportPresets");
    QPointer<QFileDialog> panel = panelOver(main);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(test::activate(panel));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return !presets.exporting(); }));
    EXPECT_TRUE(shownPanels().empty());
    EXPECT_TRUE(main->isVisible());

    const QPointer<QWidget> settings = app.showSettings(main);
    pressByAction(main, "exportPresets");
    panel = panelOver(main);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(test::activate(panel));
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused != nullptr ? focused : panel.data(), Qt::Key_Q, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull());
    EXPECT_TRUE(main.isNull());
    EXPECT_TRUE(settings.isNull());
}

// Qt's dialog saves its own history and view through QSettings when it goes, on the window's thread, and that
// write syncs the disk: a closed panel must leave the toolkit's settings file as it was.
TEST_F(RealFilePanels, AClosedPanelWritesNoSettingsOfTheToolkit)
{
    const QString toolkitFile =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/QtProject.conf";
    const auto state = [&] {
        const QFileInfo info(toolkitFile);
        return std::make_tuple(info.exists(), info.size(), info.lastModified());
    };
    const auto before = state();
    QFile chosen(dir.filePath("chosen.txt"));
    ASSERT_TRUE(chosen.open(QIODevice::WriteOnly));
    chosen.close();

    QWidget requester;
    requester.show();
    std::optional<QString> answer;
    FilePanels::current().open({"Pick", {"Any (*)"}, dir.path(), {}, {}}, &requester,
                               [&](std::optional<QString> path) { answer = path; });
    QPointer<QFileDialog> panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    typeAndAccept(panel, chosen.fileName());
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value() && panel.isNull(); }));
    EXPECT_EQ(state(), before) << qPrintable(toolkitFile);
}

TEST_F(RealFilePanels, APanelStartsInTheFolderOfTheFileChosenLastElseInTheHomeFolder)
{
    const QString home = dir.filePath("home");
    const QString started = dir.filePath("started");
    const QString logs = dir.filePath("logs");
    for (const QString& folder : {home, started, logs})
        ASSERT_TRUE(QDir().mkpath(folder));
    QFile chosen(logs + "/contacts.adi");
    ASSERT_TRUE(chosen.open(QIODevice::WriteOnly));
    chosen.close();
    const HomeAndWorkingFolder environment(home, started);

    QWidget first;
    first.show();
    std::optional<QString> answer;
    FilePanels::current().open({"Pick", {"Any (*)"}, {}, {}, {}}, &first,
                               [&](std::optional<QString> path) { answer = path; });
    QFileDialog* panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    // Nothing chosen yet: the home folder, not the folder the program was started from.
    EXPECT_EQ(canonical(panel->directory().absolutePath()), canonical(home));
    typeAndAccept(panel, logs + "/contacts.adi");
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));

    // Another requester's save panel opens where that file was chosen; cancelling it changes nothing.
    QWidget second;
    second.show();
    bool answered = false;
    FilePanels::current().save({"Save", {"JSON (*.json)"}, {}, "backup.json", {}}, &second,
                               [&](std::optional<QString>) { answered = true; });
    panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(canonical(panel->directory().absolutePath()), canonical(logs));
    panel->reject();
    ASSERT_TRUE(test::waitUntil([&] { return answered; }));

    // The next launch's panels start there too, and in the home folder once that folder is gone, saying
    // nothing: only a folder that does not answer is told (a disk that hangs, in
    // panel_over_a_hung_disk_test). The folder is written on the defaults' worker; the process end writes
    // what is still pending.
    UserDefaults::writeEveryPending();
    UserDefaults relaunched(dir.filePath("defaults.ini"));
    FilePanels::install(std::make_shared<DialogFilePanels>(relaunched));
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "the folder gone" : "the folder there");
        if (gone) {
            ASSERT_TRUE(QDir(logs).removeRecursively());
        }
        bool asked = false;
        FilePanels::current().open({"Pick", {"Any (*)"}, {}, {}, {}}, &second,
                                   [&](std::optional<QString>) { asked = true; });
        panel = shownPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(canonical(panel->directory().absolutePath()), canonical(gone ? home : logs));
        EXPECT_EQ(panel->accessibleDescription(), "");
        EXPECT_FALSE(panel->findChild<QLabel*>("panelNote")->isVisible());
        panel->reject();
        ASSERT_TRUE(test::waitUntil([&] { return asked; }));
    }
}

} // namespace
