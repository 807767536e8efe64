// The application's own start-up and its real file dialogs, driven as an operator would: find the panel
// among the top-level widgets, type a path, accept.
#include "app/ui/application_startup.h"
#include "app/ui/main_window.h"
#include "common/wait_until.h"
#include "ft8/report/digital_decode_report.h"
#include "recording/ui/digital_page.h"
#include "support/isolated_text.h"
#include "support/ui/dialog_file_panels.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    void SetUp() override
    {
        prepareApplication(defaults);
    }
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
    ASSERT_TRUE(test::waitUntil([&] { return !s.ft8.scan.reportStatus.isEmpty(); }));
    EXPECT_EQ(s.ft8.scan.reportStatus,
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
    FilePanels::current().open({"Pick", {"Any (*)"}, dir.path(), {}}, requester,
                               [&](std::optional<QString>) { answered = true; });
    QPointer<QFileDialog> panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    delete requester; // the panel goes with it, and nobody is answered
    EXPECT_TRUE(test::waitUntil([&] { return panel.isNull(); }));
    EXPECT_FALSE(answered);

    std::optional<QString> answer = QString("unset");
    QWidget other;
    other.show();
    FilePanels::current().open({"Pick", {"Any (*)"}, dir.path(), {}}, &other,
                               [&](std::optional<QString> path) { answer = path; });
    panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    panel->reject();
    ASSERT_TRUE(test::waitUntil([&] { return answer != QString("unset"); }));
    EXPECT_EQ(answer, std::nullopt);
}

// A window asks one question at a time: a press that reaches a control behind the panel (as the
// accessibility action does, which modality does not stop) opens no second panel, on this page or another.
TEST_F(RealFilePanels, AWindowAsksOneQuestionAtATime)
{
    MainWindow window(defaults);
    window.show();
    window.showPage(AppPage::digital);
    QCoreApplication::processEvents();
    const auto shownPanels = [] {
        int shown = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            shown += qobject_cast<QFileDialog*>(widget) && widget->isVisible();
        return shown;
    };

    QPushButton* choose = window.currentPage()->findChild<QPushButton*>("chooseWAVFile");
    choose->click();
    QFileDialog* open = shownPanel();
    ASSERT_NE(open, nullptr);
    // The panel is the active window, as on a desktop; the page's press asks for the active one.
    QApplication::setActiveWindow(open);
    ASSERT_EQ(QApplication::activeWindow(), open);
    choose->click();
    window.showPage(AppPage::cat);
    QCoreApplication::processEvents();
    window.currentPage()->findChild<QPushButton*>("openReport")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownPanels(), 1);
    EXPECT_EQ(shownPanel(), open);

    // The panel still answers the press that opened it.
    window.showPage(AppPage::digital);
    typeAndAccept(open, QString(VELMO_TEST_DATA_DIR) + "/ft8-real/191111_110130.wav");
    const DigitalPageState& s = window.model().recording.state;
    EXPECT_TRUE(test::waitUntil([&] { return s.wavFileName == "191111_110130.wav"; }));
    EXPECT_EQ(shownPanels(), 0);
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
    FilePanels::current().open({"Pick", {"Any (*)"}, dir.path(), {}}, &requester,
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
    FilePanels::current().open({"Pick", {"Any (*)"}, {}, {}}, &first,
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
    FilePanels::current().save({"Save", {"JSON (*.json)"}, {}, "backup.json"}, &second,
                               [&](std::optional<QString>) { answered = true; });
    panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(canonical(panel->directory().absolutePath()), canonical(logs));
    panel->reject();
    ASSERT_TRUE(test::waitUntil([&] { return answered; }));

    // The next launch's panels start there too, and in the home folder once that folder is gone. The folder
    // is written on the defaults' worker; the process end writes what is still pending.
    UserDefaults::writeEveryPending();
    UserDefaults relaunched(dir.filePath("defaults.ini"));
    const DialogFilePanels next(relaunched);
    EXPECT_EQ(canonical(next.startFolder({})), canonical(logs));
    EXPECT_EQ(next.startFolder({"Pick", {}, started, {}}), started);
    ASSERT_TRUE(QDir(logs).removeRecursively());
    EXPECT_EQ(canonical(next.startFolder({})), canonical(home));
}

} // namespace
