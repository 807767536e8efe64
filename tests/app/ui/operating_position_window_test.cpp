// The FT8 / FT4 page as an operating position, in a whole window over a real recording.
#include "app/ui/main_window.h"
#include "common/fake_file_panels.h"
#include "common/wait_until.h"
#include "support/app_paths.h"
#include "support/isolated_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

class OperatingPositionWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The window loads the logbook: keep it away from the operator's folder.
        AppPaths::setApplicationSupportRoot(dir.filePath("support"));
        window = std::make_unique<MainWindow>(defaults);
        // Sets a fixed size before showing, so every screenshot grabbed from the window is 1400 ×
        // 1000.
        window->resize(1400, 1000);
        window->show();
        window->showPage(AppPage::digital);
        // Lets the pending show and layout events run before any test looks up children of the
        // page.
        QCoreApplication::processEvents();
    }

    // Scrolls the page's detail scroll area so the named child sits 10 pixels below its top edge;
    // the ASSERT only returns from this helper, so a missing child fails the test without stopping
    // it.
    void scrollTo(const char* name)
    {
        auto* scroll = window->findChild<QScrollArea*>("detailScroll");
        QWidget* target = window->currentPage()->findChild<QWidget*>(name);
        ASSERT_NE(target, nullptr) << name;
        QCoreApplication::processEvents();
        // Maps the child's origin into the scroll area's content widget to get its offset from the
        // top of the content: a child at y = 610 sets the bar to 600, and QScrollBar clamps values
        // outside its range.
        scroll->verticalScrollBar()->setValue(target->mapTo(scroll->widget(), QPoint(0, 0)).y() - 10);
        QCoreApplication::processEvents();
    }

    void screenshot(const QString& name)
    {
        // A file is written only when VELMO_SCREENSHOT_DIR is set; otherwise the window is still
        // grabbed and the image dropped.
        const QByteArray folder = qgetenv("VELMO_SCREENSHOT_DIR");
        QCoreApplication::processEvents();
        const QPixmap image = window->grab();
        if (!folder.isEmpty())
            image.save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
    }

    void TearDown() override
    {
        // Destroys the window first, while the support root still points into the temporary folder
        // it was built over.
        window.reset();
        AppPaths::setApplicationSupportRoot({});
    }

    // Members are built in declaration order: the folder first, so the defaults file lies inside
    // it, and both before SetUp builds the window.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.ini")};
    // Paths pushed onto its answers are taken as the file chosen whenever the page asks for one.
    std::shared_ptr<fakes::FakeFilePanels> panels = fakes::FakeFilePanels::install();
    std::unique_ptr<MainWindow> window;
};

TEST_F(OperatingPositionWindow, ARecordingBecomesCyclesWithRepliesAndHuntTargets)
{
    Page* page = window->currentPage();
    EXPECT_EQ(page->findChild<QLabel*>("noCycleText")->text(), "Choose a local WAV file to begin.");
    panels->answers.push_back(QString(VELMO_TEST_DATA_DIR) + "/ft8-real/191111_110130.wav");
    page->findChild<QPushButton*>("openAudioFileButton")->click();
    const DigitalPageState& s = window->model().recording.state;
    // Waits for a scan result, the scan's end and a waterfall together; the cycle buttons below
    // are read only once all three hold.
    ASSERT_TRUE(test::waitUntil([&] { return s.ft8.scan.result && !s.ft8.scan.running() && s.waterfall; }));
    QCoreApplication::processEvents();

    const QList<QPushButton*> cycles = page->findChildren<QPushButton*>("cycleButton");
    ASSERT_EQ(cycles.size(), 1);
    // The label must begin with the first cycle's prefix and differ from the pending text, so the
    // cycle has been filled from the scan.
    EXPECT_TRUE(cycles[0]->text().startsWith("Cycle 1 · ")) << cycles[0]->text().toStdString();
    EXPECT_NE(cycles[0]->text(), "Cycle 1 · pending");

    // The reply panel's own call and grid, typed as an operator would.
    QTest::keyClicks(page->findChild<QLineEdit*>("ownCallField"), "Q9XYZ");
    QTest::keyClicks(page->findChild<QLineEdit*>("ownGridField"), "FN31");

    // "Plan reply" beside the first CQ of the cycle.
    QPushButton* plan = nullptr;
    // Keeps the first button whose accessible name begins with the CQ wording; the !plan check
    // ignores any later match.
    for (QPushButton* button : page->findChildren<QPushButton*>("planReplyButton"))
        if (!plan && button->accessibleName().startsWith("Plan reply to decoded message CQ "))
            plan = button;
    ASSERT_NE(plan, nullptr);
    plan->click();
    QCoreApplication::processEvents();
    const DigitalOperatingController& operating = window->model().operating;
    ASSERT_TRUE(operating.lockedReplyTarget);
    EXPECT_EQ(operating.qsoTracker.phase, DigitalQSOTracker::Phase::draftReady);
    // The draft must end with the call and grid typed above, so the reply is built from those
    // fields.
    EXPECT_TRUE(page->findChild<QLabel*>("draftText")->text().endsWith(" Q9XYZ FN31"));
    scrollTo("openAudioFileButton");
    screenshot("operating-workspace.png");

    // A hunt candidate other than the planned one.
    QPushButton* select = nullptr;
    // Takes the first candidate whose name lacks the locked call, so selecting it must move the
    // lock to another call.
    for (QPushButton* button : page->findChildren<QPushButton*>("selectTargetButton"))
        if (!select && !button->accessibleName().contains(*operating.lockedReplyTarget))
            select = button;
    ASSERT_NE(select, nullptr);
    const QString before = *operating.lockedReplyTarget;
    select->click();
    QCoreApplication::processEvents();
    EXPECT_NE(*operating.lockedReplyTarget, before);
    EXPECT_TRUE(
        select->accessibleName().startsWith("Select DX hunt target " + *operating.lockedReplyTarget + ","));
    scrollTo("huntCountSentence");
    screenshot("operating-hunt-and-reply.png");

    // "Draft log" on the first row fills the Logbook's add form and shows that page; a second draft while
    // the first is open is refused with the Logbook's sentence.
    const QString drafted = operating.qsoTracker.target.value_or(QString());
    // The ASSERTs here return only from the lambda, so the test goes on after a failed lookup.
    auto draftFirstCall = [&] {
        auto* menuButton = window->currentPage()->findChild<QToolButton*>("draftLogMenu");
        ASSERT_NE(menuButton, nullptr);
        ASSERT_FALSE(menuButton->menu()->actions().isEmpty());
        menuButton->menu()->actions().front()->trigger();
        QCoreApplication::processEvents();
    };
    draftFirstCall();
    const LogbookPageState& logbook = window->model().logbook.state;
    EXPECT_EQ(window->model().shell.page, AppPage::logbook);
    const QString first = logbook.qso.callsign;
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(logbook.qso.notes,
              "Source: Validated FT8 receive message. Confirm the QSO, dial frequency and reports "
              "before saving.");
    screenshot("operating-draft-in-logbook.png");
    // Returns to the digital page, because the lambda looks up the menu button on whichever page
    // is current.
    window->showPage(AppPage::digital);
    QCoreApplication::processEvents();
    draftFirstCall();
    // The refused second draft leaves the callsign as it was, and the status names the open draft,
    // its call wrapped by isolatedText.
    EXPECT_EQ(logbook.qso.callsign, first);
    EXPECT_TRUE(logbook.logbookStatus.startsWith("An unsaved draft for " + isolatedText(first) + " is open."))
        << logbook.logbookStatus.toStdString();
}

TEST_F(OperatingPositionWindow, ACallFromSettingsEndsTheFollowedContactOnlyWhileThePageIsShown)
{
    DigitalOperatingController& operating = window->model().operating;
    // Sets the own call before the reply, so the CQ message gives Q1ABC as the locked target.
    defaults.setString("digitalOwnCall", "Q9XY");
    operating.selectDigitalReply("CQ Q1ABC FN42");
    ASSERT_EQ(operating.lockedReplyTarget, QString("Q1ABC"));

    // The Settings window writes the key; here while the DX Cluster page is shown.
    window->showPage(AppPage::dx);
    QCoreApplication::processEvents();
    // Writing the key while the DX Cluster page is shown leaves both the lock and the tracker's
    // target as they were.
    defaults.setString("digitalOwnCall", "Q9XYW");
    EXPECT_EQ(operating.lockedReplyTarget, QString("Q1ABC"));
    EXPECT_EQ(operating.qsoTracker.target, QString("Q1ABC"));

    window->showPage(AppPage::digital);
    QCoreApplication::processEvents();
    // The same kind of write, once the digital page is shown again, clears both the lock and the
    // target.
    defaults.setString("digitalOwnCall", "Q9XYV");
    EXPECT_FALSE(operating.lockedReplyTarget);
    EXPECT_FALSE(operating.qsoTracker.target);
}

} // namespace
