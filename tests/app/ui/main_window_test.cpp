/*
 * Tests the main window and the application object that opens windows. The MainWindowTest fixture
 * registers bundle info, builds a shown window whose defaults file lives in a fresh temporary
 * directory, and finds the sidebar tree. Its row and click helpers reach a page the way a user
 * would. Tests switch pages by sidebar clicks, by showPage or through the model, then read results
 * back from named child widgets, the model's shell page and accessibility relations. The
 * application tests open main and Settings windows through ReruvIvevedaApp and flush deferred
 * deletes before checking, through QPointer, that a closed window is gone.
 */
#include "app/ui/help_page.h"
#include "app/ui/main_window.h"
#include "app/ui/reruv_iveveda_app.h"
#include "cat/ui/cat_connection_page.h"
#include "cat/ui/cat_studio_page.h"
#include "cat/ui/telemetry_page.h"
#include "dxcluster/ui/dx_cluster_page.h"
#include "logbook/ui/logbook_page_view.h"
#include "maintenance/ui/firmware_library_page.h"
#include "maintenance/ui/network_check_page.h"
#include "maintenance/ui/radio_screen_page.h"
#include "recording/ui/digital_page.h"
#include "station/ui/station_page.h"
#include "support/bundle_info.h"

#include "common/focus_moves.h"
#include "common/focus_probe.h"
#include "common/qt_printers.h"
#include "common/spoken_tab_stops.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>

using namespace velmo;

namespace
{

// Returns the text of the named QLabel, or a "<no name>" text when there is none, so a missing
// label fails an equality check with a readable message instead of dereferencing null.
QString labelText(QWidget* root, const char* name)
{
    auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QString("<no %1>").arg(name);
}

// Catches the web pages the window asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
  public:
    // Registering this object as the https handler makes QDesktopServices::openUrl call open()
    // instead of starting a browser; the destructor removes it again so no later request reaches a
    // destroyed catcher.
    UrlCatcher() { QDesktopServices::setUrlHandler("https", this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler("https"); }
    // Every URL the window asked to open, in the order asked; tests compare entries by index.
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened << url; }
};

class MainWindowTest : public ::testing::Test
{
  protected:
    // The version and build set here are the two values the sidebar test expects to find in the
    // version label.
    void SetUp() override
    {
        BundleInfo info;
        info.version = "0.1.0";
        info.build = "7";
        BundleInfo::registerMain(info);
        // The window is built only after registerMain, so whatever it reads from the registered
        // bundle info while being built is already there.
        window = std::make_unique<MainWindow>(defaults);
        window->show();
        // The sidebar is looked up by object name, and a failed ASSERT here stops the test before
        // any helper dereferences it.
        sidebar = window->findChild<QTreeWidget*>("sidebar");
        ASSERT_NE(sidebar, nullptr);
    }
    void TearDown() override
    {
        // The window is destroyed first, then the bundle info is cleared: the reverse of the order
        // SetUp used.
        window.reset();
        BundleInfo::clearMain();
    }

    // Searches only the second level of the tree, where the page rows sit under their section
    // headings, so a heading never matches. Rows are compared by AccessibleTextRole, not by
    // display text. For example, "Help" is found as a child of the third section; an unknown title
    // returns nullptr.
    QTreeWidgetItem* row(const QString& pageTitle)
    {
        for (int s = 0; s < sidebar->topLevelItemCount(); ++s)
            for (int i = 0; i < sidebar->topLevelItem(s)->childCount(); ++i)
                if (sidebar->topLevelItem(s)->child(i)->data(0, Qt::AccessibleTextRole).toString() ==
                    pageTitle)
                    return sidebar->topLevelItem(s)->child(i);
        return nullptr;
    }

    // Scrolling first keeps the item's visual rect inside the viewport, so the click lands on the
    // row. Modifiers pass straight through; Ctrl is how one test deselects a row.
    void click(QTreeWidgetItem* item, Qt::KeyboardModifiers modifiers = {})
    {
        sidebar->scrollToItem(item);
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, modifiers,
                          sidebar->visualItemRect(item).center());
    }

    // Each test gets its own temporary directory, so its defaults start empty. The directory is
    // declared before defaults, so the path exists when the file is opened; window is declared
    // later and is destroyed earlier.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.ini")};
    std::unique_ptr<MainWindow> window;
    // Not owned: it is a child of the window and dangles once TearDown has reset the window.
    QTreeWidget* sidebar = nullptr;
};

TEST_F(MainWindowTest, SidebarListsTheThirteenPagesInThreeSections)
{
    // Headings are read by their display text and wrapped in brackets, while pages are read by
    // accessible text, so one flat list shows both the order and the nesting.
    QStringList shown;
    for (int s = 0; s < sidebar->topLevelItemCount(); ++s) {
        QTreeWidgetItem* section = sidebar->topLevelItem(s);
        shown << "[" + section->text(0) + "]";
        for (int i = 0; i < section->childCount(); ++i)
            shown << section->child(i)->data(0, Qt::AccessibleTextRole).toString();
    }
    EXPECT_EQ(shown,
              (QStringList{"[Operate]", "Station", "DX Cluster", "FT8 / FT4", "CW Station", "Voice Keyer",
                           "[Radio]", "Radio Screen", "CAT Connection", "Network Check", "Telemetry",
                           "CAT Studio", "Firmware Library", "[Records & Support]", "Logbook", "Help"}));
    EXPECT_EQ(labelText(window.get(), "appName"), "Velmo Varovoz");
    // Before anything is selected, the window titles itself with the Station page.
    EXPECT_EQ(labelText(window.get(), "pageTitle"), "Station");
    EXPECT_EQ(labelText(window.get(), "versionLabel"), QString::fromUtf8("v0.1.0  \xc2\xb7  Build 7"));
}

TEST_F(MainWindowTest, ALogbookDraftShowsTheLogbookPageWithoutSaving)
{
    // The window's first appearance loaded the logbook once.
    EXPECT_TRUE(window->model().logbook.state.logbookLoaded);
    // No frequency is given (std::nullopt), and the callsign is given in lower case; the form is
    // expected to show it upper-cased.
    window->model().logbook.prepareLogbookDraft(QStringLiteral("ja1abc"), std::nullopt, QStringLiteral("FT4"),
                                                QStringLiteral("Validated FT4 receive message"));
    // Lets anything the draft queued run before the shown page is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->model().shell.page, AppPage::logbook);
    Page* shown = window->currentPage();
    ASSERT_NE(qobject_cast<LogbookPageView*>(shown), nullptr);
    EXPECT_EQ(shown->findChild<QLineEdit*>("qsoCallsign")->text(), "JA1ABC");
    // The draft fills the form only; the contact list stays empty because nothing was saved.
    EXPECT_TRUE(window->model().logbook.state.logbookContacts.isEmpty());
}

TEST_F(MainWindowTest, EveryPageSwitchesThroughTheSidebar)
{
    // Records the page object shown on the first visit, so the second pass can demand the very
    // same object.
    std::map<AppPage, Page*> shownFirst;
    for (const AppPage page : allAppPages()) {
        QTreeWidgetItem* item = row(title(page));
        ASSERT_NE(item, nullptr) << title(page).toStdString();
        click(item);
        EXPECT_EQ(window->model().shell.page, page);
        EXPECT_EQ(labelText(window.get(), "pageTitle"), title(page));
        Page* shown = window->currentPage();
        ASSERT_NE(shown, nullptr);
        // Planned pages show a placeholder sentence beginning with their title. Built pages are
        // checked by type, and any other page is expected to be an empty page labelled with its
        // title.
        if (isPlanned(page))
            EXPECT_TRUE(labelText(shown, "plannedSentence").startsWith(title(page) + " will be enabled"));
        else if (page == AppPage::help)
            EXPECT_NE(qobject_cast<HelpPage*>(shown), nullptr);
        else if (page == AppPage::station)
            EXPECT_NE(qobject_cast<StationPage*>(shown), nullptr);
        else if (page == AppPage::connection)
            EXPECT_NE(qobject_cast<CATConnectionPage*>(shown), nullptr);
        else if (page == AppPage::telemetry)
            EXPECT_NE(qobject_cast<TelemetryPage*>(shown), nullptr);
        else if (page == AppPage::cat)
            EXPECT_NE(qobject_cast<CATStudioPage*>(shown), nullptr);
        else if (page == AppPage::digital)
            EXPECT_NE(qobject_cast<DigitalPage*>(shown), nullptr);
        else if (page == AppPage::logbook)
            EXPECT_NE(qobject_cast<LogbookPageView*>(shown), nullptr);
        else if (page == AppPage::dx)
            EXPECT_NE(qobject_cast<DXClusterPage*>(shown), nullptr);
        else if (page == AppPage::network)
            EXPECT_NE(qobject_cast<NetworkCheckPage*>(shown), nullptr);
        else if (page == AppPage::firmware)
            EXPECT_NE(qobject_cast<FirmwareLibraryPage*>(shown), nullptr);
        else if (page == AppPage::radioScreen)
            EXPECT_NE(qobject_cast<RadioScreenPage*>(shown), nullptr);
        else
            EXPECT_EQ(labelText(shown, "emptyPageTitle"), title(page));
        shownFirst[page] = shown;
    }
    // Every page is built once and kept: a second visit shows the very page of the first, the others hidden.
    for (const AppPage page : allAppPages()) {
        click(row(title(page)));
        EXPECT_EQ(window->currentPage(), shownFirst[page]) << title(page).toStdString();
    }
    // Flushing deferred deletes first keeps a page already scheduled with deleteLater out of the
    // count below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only widgets named "page" count as pages, so widgets nested inside a page are not counted.
    const QList<Page*> pages = window->findChildren<Page*>("page");
    EXPECT_EQ(pages.size(), qsizetype(allAppPages().size()));
    // Exactly one page is visible, the current one; every other kept page is hidden.
    for (Page* page : pages)
        EXPECT_EQ(page->isHidden(), page != window->currentPage()) << page->metaObject()->className();
}

// Every visit runs the page's appear and leave handlers, not only the one that built it: taking back the
// cable confirmation resets the probe while CAT Connection shows, each time, and never while it is away.
TEST_F(MainWindowTest, AKeptPageRunsItsHandlersOnEveryVisit)
{
    CATWindowController& cat = window->model().cat;
    // Confirms and then unconfirms the cable and reports whether the unconfirm bumped
    // probeGeneration, which is how a reset shows up in the state.
    const auto resetsProbe = [&cat] {
        cat.setCableConfirmed(true);
        const int before = cat.state().probeGeneration;
        cat.setCableConfirmed(false);
        return cat.state().probeGeneration != before;
    };
    // Two rounds, so the second visit runs on the kept page rather than the newly built one.
    for (int visit = 1; visit <= 2; ++visit) {
        click(row(title(AppPage::connection)));
        EXPECT_TRUE(resetsProbe()) << "visit " << visit;
        click(row(title(AppPage::help)));
        EXPECT_FALSE(resetsProbe()) << "visit " << visit;
    }
}

// A page's own button that switches pages leaves the focus on the new page's frame, spoken as its title,
// not on the sidebar.
TEST_F(MainWindowTest, AButtonThatSwitchesPagesLeavesTheFocusOnTheNewPage)
{
    // Keyboard focus and key events only reach an active window.
    ASSERT_TRUE(test::activate(window.get()));
    auto* open = window->currentPage()->findChild<QPushButton*>("gettingStarted");
    ASSERT_NE(open, nullptr);
    // Reaching the button by keys, as a user would, gives the later focus move a realistic
    // starting point.
    ASSERT_TRUE(test::focusByKeys(open));
    // Focus arrivals are recorded from here on, so only the moves caused by the key press are
    // seen.
    const test::FocusMoves moves;
    QTest::keyClick(open, Qt::Key_Space);
    // Flushes deletions queued by the switch before the focus is inspected.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(qobject_cast<CATConnectionPage*>(window->currentPage()), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), window->findChild<QWidget*>("detailScroll"));
    EXPECT_EQ(test::spokenName(QApplication::focusWidget()), "CAT Connection");
    EXPECT_EQ(moves.arrivals, QStringList{"CAT Connection"}); // straight there, not by the sidebar
    EXPECT_TRUE(test::showsFocus(window->findChild<QWidget*>("detailScroll")));
}

// Round the window by Tab on every page, as a screen reader hears it: the sidebar says what it is, the
// page's frame its title, and no stop goes without a name.
TEST_F(MainWindowTest, EveryTabStopOfTheWindowHasASpokenName)
{
    ASSERT_TRUE(test::activate(window.get()));
    auto* sidebar = window->findChild<QWidget*>("sidebar");
    QStringList nameless;
    for (const AppPage page : allAppPages()) {
        window->showPage(page);
        QCoreApplication::processEvents();
        // The stops are collected starting from the sidebar, so the first one is the sidebar and
        // the second the page's frame.
        const QList<test::SpokenStop> stops = test::spokenTabStops(sidebar);
        ASSERT_GE(stops.size(), 2) << title(page).toStdString();
        EXPECT_EQ(stops[0].name, "Pages");
        EXPECT_EQ(stops[1].name, title(page));
        // Nameless stops are collected over all pages and reported together, instead of failing at
        // the first page that has one.
        for (const QString& stop : test::namelessStops(stops))
            nameless << title(page) + QStringLiteral(": ") + stop;
    }
    EXPECT_TRUE(nameless.isEmpty()) << nameless.join(u'\n').toStdString();
}

// A screen reader on Linux names a combo box by its value and says what it chooses from the label tied to
// it: each picker with a label beside it is tied to that label.
TEST_F(MainWindowTest, PickersAreTiedToTheLabelsBesideThem)
{
    const struct {
        AppPage page;
        const char* picker;
        const char* label;
    } cases[] = {
        {AppPage::station, "modelPicker", "Model"},
        {AppPage::connection, "portPicker", "Port"},
        {AppPage::dx, "bandFilter", "Band"},
        {AppPage::dx, "modeFilter", "Mode"},
        {AppPage::dx, "ageFilter", "Age"},
        {AppPage::logbook, "displayOrder", "Display order"},
        {AppPage::logbook, "qsoMode", "Mode"},
        {AppPage::logbook, "editMode", "Mode"},
        {AppPage::connection, "speed", "Serial speed"},
        {AppPage::connection, "timeout", "Response wait per query"},
        {AppPage::digital, "liveInputPicker", "Audio input"},
        {AppPage::digital, "audioCardInputPicker", "Audio input"},
    };
    // The edit form is there while a contact is being edited.
    LocalQSO edited;
    // A contact is put into the state directly and then opened for editing, so the Logbook page
    // shows its edit form and its editMode picker exists.
    edited.id = QUuid::createUuid();
    edited.startedAt = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    edited.callsign = QStringLiteral("Q1ABC");
    edited.frequencyHz = 7'074'000;
    window->model().logbook.state.logbookContacts = {edited};
    window->model().logbook.beginEditingLogbookContact(edited);
    for (const auto& row : cases) {
        window->showPage(row.page);
        QCoreApplication::processEvents();
        // The page's own picker: the one shown, or the only one (the port picker hides while no port is
        // listed, as on a machine without serial ports).
        const QList<QWidget*> found = window->findChildren<QWidget*>(row.picker);
        // Takes the single widget when only one has the name, even if hidden; otherwise the last
        // visible one wins. Example: two portPicker widgets with one visible gives the visible
        // one; two hidden ones give null and fail below.
        QWidget* picker = found.size() == 1 ? found.first() : nullptr;
        for (QWidget* each : found)
            if (each->isVisible())
                picker = each;
        ASSERT_NE(picker, nullptr) << row.picker;
        QStringList labels;
        // Each relation is a pair of the related interface and the relation kind; only the related
        // widget's accessible name is collected.
        for (const auto& [label, relation] :
             QAccessible::queryAccessibleInterface(picker)->relations(QAccessible::Label))
            labels << label->text(QAccessible::Name);
        // Exactly one label, with the expected text; a second tied label would fail this check
        // too.
        EXPECT_EQ(labels, QStringList{row.label}) << row.picker;
    }
}

// No picker of a page is named only by its value: each is tied to one label. (The Logbook's filters are the
// Logbook page's own, checked with it.)
TEST_F(MainWindowTest, EveryPickerHasATiedLabel)
{
    QStringList untied;
    for (const AppPage page : allAppPages()) {
        // The Logbook is skipped because its pickers are checked in the test above.
        if (page == AppPage::logbook)
            continue;
        window->showPage(page);
        QCoreApplication::processEvents();
        for (QComboBox* picker : window->currentPage()->findChildren<QComboBox*>()) {
            const auto labels = QAccessible::queryAccessibleInterface(picker)->relations(QAccessible::Label);
            // A picker counts as untied when it has no label, more than one label, or a label
            // whose name is empty.
            if (labels.size() != 1 || labels.first().first->text(QAccessible::Name).isEmpty())
                untied << title(page) + QStringLiteral(": ") + picker->objectName();
        }
    }
    EXPECT_EQ(untied, QStringList());
}

// The arrow keys, Home and End in the sidebar go from page to page: a section heading is no stop of its own,
// which would leave no row selected and show the Station page.
TEST_F(MainWindowTest, KeysInTheSidebarStepOverTheSectionHeadings)
{
    ASSERT_TRUE(test::activate(window.get()));
    const struct {
        const char* from;
        Qt::Key key;
        const char* to;
    } cases[] = {
        {"Voice Keyer", Qt::Key_Down, "Radio Screen"},
        {"Radio Screen", Qt::Key_Up, "Voice Keyer"},
        {"Firmware Library", Qt::Key_Down, "Logbook"},
        {"Logbook", Qt::Key_Up, "Firmware Library"},
        {"Station", Qt::Key_Up, "Station"},
        {"Logbook", Qt::Key_Home, "Station"},
        {"Station", Qt::Key_End, "Help"},
    };
    for (const auto& c : cases) {
        // Clicking selects the starting row first; the sidebar is then given focus so the key goes
        // to the tree and not to the page.
        click(row(QString::fromLatin1(c.from)));
        sidebar->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sidebar, c.key);
        // The starting row is prefixed to both sides, so a failure shows which case it came from.
        const QString seen = QString::fromLatin1(c.from) + QStringLiteral(" → ");
        EXPECT_EQ(seen + sidebar->currentItem()->data(0, Qt::AccessibleTextRole).toString(),
                  seen + QString::fromLatin1(c.to));
        // The page title must follow the row the key reached; a heading would have left no row
        // selected.
        EXPECT_EQ(seen + labelText(window.get(), "pageTitle"), seen + QString::fromLatin1(c.to));
    }
}

TEST_F(MainWindowTest, DeselectingShowsTheStationPage)
{
    click(row("Help"));
    // A Ctrl-click on the selected row deselects it, which leaves the shell page empty.
    click(row("Help"), Qt::ControlModifier);
    EXPECT_FALSE(window->model().shell.page.has_value());
    // With no page selected, the window falls back to the Station page.
    EXPECT_EQ(labelText(window.get(), "pageTitle"), "Station");
    EXPECT_NE(qobject_cast<StationPage*>(window->currentPage()), nullptr);
}

TEST_F(MainWindowTest, HelpPageFollowsTheSelectedModel)
{
    window->showPage(AppPage::help);
    QWidget* help = window->currentPage();
    EXPECT_EQ(
        labelText(help, "availabilitySentence"),
        "G90 CAT availability: Read-only CAT candidate. A documented identity profile is available for a "
        "deliberate one-shot read. The physical radio, firmware and cable behavior still require "
        "verification.");
    // The same widget is read again without showing the page anew, so the sentence follows the
    // selected model while the page stays on screen.
    window->selectRadioModel("X6100");
    EXPECT_EQ(
        labelText(help, "availabilitySentence"),
        "X6100 CAT availability: Live CAT paused. Live CAT reads for X6100 are temporarily unavailable. A "
        "watched DEV/USB-C identity read coincided with a brief TX indicator; the cause remains unknown. "
        "Offline CAT Studio is available without opening the radio port.");
    // An id the catalogue does not know is named as the G90 but has no documented profile.
    defaults.setString("selectedRadioModel", "X6100 ");
    EXPECT_EQ(
        labelText(help, "availabilitySentence"),
        "G90 CAT availability: Offline CAT tools only. No documented radio-ID mapping is configured for this "
        "model. Live CAT reads are unavailable; offline CAT Studio remains available.");
    // Each heading must appear as the full text of some label on the page.
    for (const char* text : {"Release status", "Development preview", "About this preview", "Sources"}) {
        bool found = false;
        for (QLabel* label : help->findChildren<QLabel*>())
            found = found || label->text() == text;
        EXPECT_TRUE(found) << text;
    }
}

TEST_F(MainWindowTest, HelpMenuAndFirstSourceButtonOpenTheSamePage)
{
    UrlCatcher catcher;
    window->showPage(AppPage::help);
    auto* downloads = window->currentPage()->findChild<QPushButton*>("downloadsButton");
    auto* reference = window->currentPage()->findChild<QPushButton*>("civReferenceButton");
    ASSERT_TRUE(downloads && reference);
    EXPECT_EQ(downloads->text(), "Velmo downloads and manuals");
    EXPECT_EQ(reference->text(), "Velmo CI-V reference");
    // The downloads button is clicked first, then the reference button; the menu command comes
    // third, so opened holds them in that order.
    QTest::mouseClick(downloads, Qt::LeftButton);
    QTest::mouseClick(reference, Qt::LeftButton);
    QAction* menuCommand = nullptr;
    for (QAction* action : window->menuBar()->findChildren<QAction*>())
        if (action->text() == "Velmo downloads")
            menuCommand = action;
    ASSERT_NE(menuCommand, nullptr);
    menuCommand->trigger();
    // Three requests must reach the catcher: one per click and one from the menu command.
    ASSERT_EQ(catcher.opened.size(), 3);
    // The first source button and the menu command open the same page, and the reference button
    // opens a different one.
    EXPECT_EQ(catcher.opened[0], catcher.opened[2]);
    EXPECT_NE(catcher.opened[0], catcher.opened[1]);
}

TEST(HelpPageTest, AvailabilitySentenceNamesTheCatalogueRowAndTheStoredIdsAvailability)
{
    struct Case {
        const char* stored;
        const char* start;
    };
    // Each case pairs a stored id with the start of its sentence. Ids match case-sensitively: a
    // lower-case id, an unknown id and an empty id all fall back to the default model with offline
    // tools only.
    const Case cases[] = {
        {"G90", "G90 CAT availability: Read-only CAT candidate. A documented identity profile"},
        {"G106", "G106 CAT availability: Read-only CAT candidate. "},
        {"X6100",
         "X6100 CAT availability: Live CAT paused. Live CAT reads for X6100 are temporarily unavailable."},
        {"X5105", "X5105 CAT availability: Offline CAT tools only. No documented radio-ID mapping"},
        {"X6200", "X6200 CAT availability: Offline CAT tools only. "},
        {"g90", "G90 CAT availability: Offline CAT tools only. "},
        {"G106C", "G90 CAT availability: Offline CAT tools only. "},
        {"", "G90 CAT availability: Offline CAT tools only. "},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(HelpPage::availabilitySentence(c.stored).startsWith(c.start))
            << c.stored << ": " << HelpPage::availabilitySentence(c.stored).toStdString();
}

TEST(ReruvIvevedaAppTest, NewWindowAndSettingsCommands)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.ini"));
    ReruvIvevedaApp app(defaults);
    // The first window is opened directly; emitting newWindowRequested must open a second one.
    MainWindow* first = app.openWindow();
    emit first->newWindowRequested();
    // Only visible MainWindow top-level widgets are counted, so hidden or unrelated top-level
    // widgets do not count.
    QList<MainWindow*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<MainWindow*>(widget); window && window->isVisible())
            windows << window;
    EXPECT_EQ(windows.size(), 2);
    emit first->settingsRequested();
    QWidget* settings = app.showSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    emit first->settingsRequested();
    // A second request returns the same Settings widget; no new window is made while one is open.
    EXPECT_EQ(app.showSettings(), settings);
    settings->close();
    for (MainWindow* window : windows)
        window->close();
    // Flushes the deletions queued by the closes before the app and the defaults go out of scope.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Quit (Ctrl+Q, in the File menu) ends every window of the program, the Settings window included, through
// each window's own close.
TEST(ReruvIvevedaAppTest, QuitInTheFileMenuClosesEveryWindow)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.ini"));
    ReruvIvevedaApp app(defaults);
    // QPointer turns null once its window is deleted, which is how the checks below see a window
    // that really ended.
    const QPointer<MainWindow> first = app.openWindow();
    const QPointer<MainWindow> second = app.openWindow();
    const QPointer<QWidget> settings = app.showSettings();
    QAction* quit = nullptr;
    // The ampersand in "&Quit" marks the menu mnemonic and is part of the action's text.
    for (QAction* action : second->menuBar()->findChildren<QAction*>())
        if (action->text() == "&Quit")
            quit = action;
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->shortcut().toString(), "Ctrl+Q");
    quit->trigger();
    // Windows closed by Quit may be deleted with deleteLater; flushing here makes the QPointer
    // checks reliable.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(settings.isNull());
}

// The Settings window is told to assistive technology as a window named by its title, its picker is tied to
// its label, and Quit's keys end the program from it as from a main window.
TEST(ReruvIvevedaAppTest, TheSettingsWindowIsAWindowThatQuits)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.ini"));
    ReruvIvevedaApp app(defaults);
    const QPointer<MainWindow> main = app.openWindow();
    const QPointer<QWidget> settings = app.showSettings();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(settings);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Settings");
    auto* importFrom = settings->findChild<QComboBox*>("importFrom");
    ASSERT_NE(importFrom, nullptr);
    const auto labels = QAccessible::queryAccessibleInterface(importFrom)->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first().first->text(QAccessible::Name), "Import from");

    ASSERT_TRUE(test::activate(settings));
    QWidget* focused = QApplication::focusWidget();
    // Falls back to the Settings window itself when nothing inside it has focus, so the key always
    // has a target.
    QTest::keyClick(focused != nullptr ? focused : settings.data(), Qt::Key_Q, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(settings.isNull());
    EXPECT_TRUE(main.isNull());
}

// The window manager's close of the last main window ends the program as Quit does, the Settings window open
// or not (an export pressed there included): a secondary window keeps nothing running on its own. The close
// of one main window of two ends nothing.
TEST(ReruvIvevedaAppTest, TheLastMainWindowsCloseEndsTheProgramWithTheSettingsWindowOpen)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.ini"));
    ReruvIvevedaApp app(defaults);
    const QPointer<MainWindow> first = app.openWindow();
    const QPointer<MainWindow> second = app.openWindow();
    const QPointer<QWidget> settings = app.showSettings();
    ASSERT_TRUE(settings->isVisible());
    // Counts lastWindowClosed emissions, which say whether Qt counted a close as ending the
    // program.
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    int afterOne = -1;
    int afterBoth = -1;
    // Qt tells the last window's close only from within the event loop.
    QTimer::singleShot(0, qApp, [&] {
        second->close();
        // Read right after closing the second of two main windows; it must still be zero.
        afterOne = static_cast<int>(lastClosed.count());
        first->close();
        // The count after the first window closes is read on a later turn of the event loop.
        QTimer::singleShot(0, qApp, [&] {
            afterBoth = static_cast<int>(lastClosed.count());
            QCoreApplication::quit();
        });
    });
    // A guard that quits after ten seconds, so a signal that never fires cannot hang the test.
    QTimer::singleShot(10'000, qApp, &QCoreApplication::quit);
    QApplication::exec();
    // Both counts stay at -1 if the event loop never ran the first callback.
    EXPECT_EQ(afterOne, 0);
    EXPECT_EQ(afterBoth, 1);
    // The Settings window may still be open here; it is closed so it does not outlive the app.
    if (settings)
        settings->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A secondary window closes by the platform's keys, as its close button does: Escape and Ctrl+W close the
// Settings window and the program goes on, the keyboard back on the control of the main window that had it.
TEST(ReruvIvevedaAppTest, TheSettingsWindowClosesByItsKeysAndHandsTheFocusBack)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.ini"));
    ReruvIvevedaApp app(defaults);
    const QPointer<MainWindow> main = app.openWindow();
    auto* sidebar = main->findChild<QTreeWidget*>();
    ASSERT_NE(sidebar, nullptr);
    ASSERT_TRUE(test::activate(main));
    ASSERT_TRUE(test::focusByKeys(sidebar));
    // Both closing key sequences are tried in turn on a freshly opened Settings window, with the
    // same main window throughout.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        SCOPED_TRACE(keys.toString().toStdString());
        emit main->settingsRequested();
        const QPointer<QWidget> settings = app.showSettings();
        ASSERT_TRUE(test::activate(settings));
        // Waits for a focus widget, because keys sent to null would go nowhere.
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() != nullptr; }));
        QTest::keySequence(QApplication::focusWidget(), keys);
        // The window is gone only once its QPointer is null; waiting allows for a deferred delete.
        ASSERT_TRUE(test::waitUntil([&] { return settings.isNull(); }));
        ASSERT_FALSE(main.isNull());
        EXPECT_TRUE(main->isVisible());
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == main; }));
        // The keyboard returns to the sidebar, the control that had focus before Settings opened.
        EXPECT_EQ(QApplication::focusWidget(), sidebar);
    }
    main->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ReruvIvevedaAppTest, StartRecordIsCompactJSON)
{
    // Compact means no spaces or line breaks between keys and values.
    EXPECT_EQ(ReruvIvevedaApp::applicationStartRecord(),
              QByteArray(R"({"event":"application-start","message":"Velmo Varovoz started"})"));
}

} // namespace

TEST_F(MainWindowTest, StationPresetOpensInCATStudioAndAModelChangeResetsCAT)
{
    // A successful add returns the updated preset list; any other alternative fails the test here.
    ASSERT_TRUE(std::holds_alternative<QList<FrequencyPreset>>(
        window->model().presetStore.add("G90", "FT8 calling", "14.074")));
    window->model().station.frequencyPresets = window->model().presetStore.load("G90");
    // The station state was changed behind the page's back, so the page is refreshed to show the
    // new preset and its button.
    window->currentPage()->refresh();
    auto* open = window->currentPage()->findChild<QPushButton*>("openInCATStudio");
    ASSERT_NE(open, nullptr);
    open->click();
    // Flushes deletions queued by the switch to CAT Studio before the shown page is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(qobject_cast<CATStudioPage*>(window->currentPage()), nullptr);
    // The preset's frequency of "14.074" arrives in the proposal field reformatted with six
    // decimals.
    EXPECT_EQ(window->currentPage()->findChild<QLineEdit*>("frequencyProposal")->text(), "14.074000");
    EXPECT_EQ(labelText(window->currentPage(), "frequencyProposalResult"),
              "Preset loaded. Select Preview to format a frame; nothing will be sent.");

    // Changing the model through the model object resets the CAT state: the trace result and the
    // probe status both return to their starting texts.
    window->model().selectRadioModel("G106");
    EXPECT_EQ(window->model().cat.state().selectedRadioModel, "G106");
    EXPECT_EQ(labelText(window->currentPage(), "tuneTraceResult"),
              "Model changed. Select Check after reviewing a trace for this model.");
    EXPECT_EQ(window->model().cat.state().probeStatus, "No identity probe has been run with these settings.");
}

#include "main_window_test.moc"
