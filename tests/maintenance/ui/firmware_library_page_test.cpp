/*
 * Drives FirmwareLibraryPage through a FirmwareLibraryController that the fixture builds on a
 * temporary settings file, a shell state set to the firmware page and fake file panels. A test
 * selects the radio model first, which resets the controller, and then opens a page. To choose a
 * file, it queues an answer in the fake panels and clicks an inspect button; the check then runs
 * while the test waits on the controller's state. The tests cover which cards each model gets, the
 * capped ZIP listing, stopping a check by button or by leaving the page, where keyboard focus
 * lands as cards are rebuilt, that progress updates match a fresh build, and the partition lines
 * read from a disk image.
 */
#include "maintenance/ui/firmware_library_page.h"

#include "common/fake_file_panels.h"
#include "common/qt_printers.h"
#include "maintenance/firmware/firmware_library_controller.h"
#include "maintenance/maintenance_fixtures.h"
#include "maintenance/ui/page_screenshots.h"
#include "support/window_settings.h"

#include "common/focus_moves.h"
#include "common/focus_probe.h"
#include "common/wait_until.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using namespace velmo::test;
using namespace std::chrono_literals;

// Members are built in declaration order, and that order matters. dir must exist before defaults
// takes a path inside it. shell and defaults must exist before the controller that takes them by
// reference.
class FirmwareLibraryPageTest : public ::testing::Test
{
  protected:
    // The page counts as the current one from the start. StopAndLeaveDuringAHash changes this to
    // simulate leaving the page.
    FirmwareLibraryPageTest() { shell.page = AppPage::firmware; }

    void selectModel(const QString& id)
    {
        // The model is stored in the settings, then the controller is reset so that its state and
        // any open page's cards follow the new model.
        WindowSettings::setSelectedRadioModel(id, defaults);
        controller.resetForModelChange();
    }
    std::unique_ptr<FirmwareLibraryPage> openPage()
    {
        // Every page is built on the one shared controller, so a second page opened mid-run shows
        // the same state.
        auto page = std::make_unique<FirmwareLibraryPage>(controller);
        page->resize(900, 1200);
        return page;
    }
    // Returns the first shown verification status text, or an empty string when there is none,
    // because value(0) of an empty list is empty.
    QString status(QWidget* page) { return shownTexts(page, "verificationStatus").value(0); }
    // A sparse file at the 4 GB limit, so a hash runs long enough to be stopped; empty when not made.
    QString largeZip()
    {
        const QString path = dir.filePath(QStringLiteral("large.zip"));
        // 4294967296 is 2^32 bytes. A sparse file takes almost no disk yet hashes slowly. Callers
        // treat the empty path as a failure to make the file.
        return makeSparseFile(path, 4294967296LL) ? path : QString();
    }
    QPushButton* pushButton(QWidget* page, const char* name) { return shown<QPushButton>(page, name); }
    // "Inspect local ZIP", with `zip` chosen in the file panel.
    void inspect(QWidget* page, const QString& zip)
    {
        // The answer is queued before the click, because the click opens the panel, which takes
        // the next queued answer.
        panels->answers.push_back(zip);
        pushButton(page, "inspectZIP")->click();
    }
    // Starts the check of the large ZIP; false when the ZIP was not made.
    bool startLargeCheck(QWidget* page)
    {
        const QString large = largeZip();
        if (large.isEmpty())
            return false;
        inspect(page, large);
        return true;
    }

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    ShellState shell;
    // The installed fake panels answer every file choice in this test.
    std::shared_ptr<fakes::FakeFilePanels> panels = fakes::FakeFilePanels::install();
    FirmwareLibraryController controller{shell, defaults};
};

TEST_F(FirmwareLibraryPageTest, CardsFollowTheModel)
{
    selectModel(QStringLiteral("X6100"));
    auto page = openPage();
    EXPECT_NE(pushButton(page.get(), "inspectZIP"), nullptr);
    EXPECT_NE(pushButton(page.get(), "inspectImage"), nullptr);
    EXPECT_TRUE(shownTexts(page.get(), "noChecksum").isEmpty());
    QStringList links;
    // The links are found by their shared object name, in child order, so the expected list also
    // fixes their order.
    for (QPushButton* link : page->findChildren<QPushButton*>("link"))
        links << link->text();
    EXPECT_EQ(links, QStringList({"Release source", "Model guide", "Listed package", "All Velmo downloads"}));

    // For these ids the card shows only the no-checksum note and offers neither inspect button.
    for (const char* id : {"G90", "G106", "X5105", "X6200", "Q1ABC"}) {
        selectModel(QString::fromLatin1(id));
        EXPECT_EQ(shownTexts(page.get(), "noChecksum"),
                  QStringList{QStringLiteral("No publisher checksum recorded for this listing.")})
            << id;
        EXPECT_EQ(pushButton(page.get(), "inspectZIP"), nullptr) << id;
        EXPECT_EQ(pushButton(page.get(), "inspectImage"), nullptr) << id;
    }
    // An id outside the catalogue shows the G90 listing.
    bool g90Headline = false;
    // Only a headline visible on the page counts, since hidden labels from other listings may
    // remain as children.
    for (QLabel* label : page->findChildren<QLabel*>())
        g90Headline |= label->isVisibleTo(page.get()) && label->text() == QStringLiteral("G90 firmware");
    EXPECT_TRUE(g90Headline);
}

TEST_F(FirmwareLibraryPageTest, AVerifiedPackageShowsThirtyOfItsEntries)
{
    selectModel(QStringLiteral("X6100"));
    const QString archive = dir.filePath(QStringLiteral("x6100udimg-251213001.zip"));
    // Writes 31 deflated entries; entry i holds 1000 × i zero bytes, so the sizes run from 0 to
    // 30000.
    ASSERT_TRUE(
        runPython(QStringLiteral("import sys, zipfile\n"
                                 "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                 "    for i in range(31):\n"
                                 "        z.writestr('x6100/part%02d.bin' % i, bytes(1000 * i))\n"),
                  {archive}));
    auto page = openPage();
    inspect(page.get(), archive);
    // After the inventory arrives, events are processed once so the page can apply the change
    // before its texts are read.
    ASSERT_TRUE(waitUntil([&] { return controller.state().firmwareArchiveInventory.has_value(); }));
    QCoreApplication::processEvents();
    const QStringList items = shownTexts(page.get(), "archiveItem");
    // 30 of the 31 entries are shown, the last being part29 at 29000 bytes. The summary's 465000
    // is 1000 × (0 + 1 + … + 30).
    ASSERT_EQ(items.size(), 30);
    EXPECT_EQ(items.first(), QStringLiteral("x6100/part00.bin · 0 bytes"));
    EXPECT_EQ(items.last(), QStringLiteral("x6100/part29.bin · 29000 bytes"));
    EXPECT_EQ(shownTexts(page.get(), "archiveOverflow"),
              QStringList{"Showing the first 30 of 31 ZIP entries."});
    EXPECT_EQ(shownTexts(page.get(), "archiveSummary"),
              QStringList{"ZIP directory: 31 item(s) · 465000 bytes listed after expansion"});
    // The filename matches the listing, but the generated content cannot match the published hash.
    EXPECT_EQ(shownTexts(page.get(), "verificationComparison"),
              QStringList{"Filename: matches · Published SHA-256 comparison: different"});
    EXPECT_TRUE(pushButton(page.get(), "inspectZIP")->isEnabled());
    // Once the check has ended, the stop button is no longer shown.
    EXPECT_EQ(pushButton(page.get(), "stopVerification"), nullptr);
    screenshot(page.get(), QStringLiteral("firmware-library.png"));
}

TEST_F(FirmwareLibraryPageTest, StopAndLeaveDuringAHash)
{
    selectModel(QStringLiteral("X6100"));
    auto page = openPage();

    // First half: stopping by the button.
    ASSERT_TRUE(startLargeCheck(page.get()));
    ASSERT_TRUE(waitUntil([&] { return controller.state().verificationRunning(); }));
    EXPECT_FALSE(pushButton(page.get(), "inspectZIP")->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return controller.state().firmwareVerificationTotal > 0; }));
    // The progress bar keeps a fixed width of 120.
    EXPECT_EQ(shown<QProgressBar>(page.get(), "verificationProgress")->width(), 120);
    pushButton(page.get(), "stopVerification")->click();
    // The status changes as soon as the button is clicked, well before the hash winds down, and
    // the stop button is disabled meanwhile.
    EXPECT_EQ(status(page.get()), QStringLiteral("Stopping local file verification…"));
    EXPECT_FALSE(pushButton(page.get(), "stopVerification")->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !controller.state().verificationRunning(); }));
    EXPECT_EQ(status(page.get()), QStringLiteral("File verification stopped. No result was retained."));
    EXPECT_TRUE(shownTexts(page.get(), "verificationFile").isEmpty());

    // Second half: leaving the page in the middle of a check.
    ASSERT_TRUE(startLargeCheck(page.get()));
    ASSERT_TRUE(waitUntil([&] { return controller.state().verificationRunning(); }));
    // The shell moves to another page before disappeared() is called and the page is destroyed. A
    // page opened afterwards shows why the check stopped.
    shell.page = AppPage::station;
    page->disappeared();
    page.reset();
    shell.page = AppPage::firmware;
    page = openPage();
    EXPECT_EQ(status(page.get()), QStringLiteral("Verification stopped because this page was closed."));
    EXPECT_EQ(shown<QProgressBar>(page.get(), "verificationProgress"), nullptr);
    EXPECT_TRUE(pushButton(page.get(), "inspectZIP")->isEnabled());
    // The test waits 1.5 s to see that no late report from the stopped hash replaces the status or
    // brings back a file result.
    QElapsedTimer started;
    started.start();
    waitUntil([&] { return started.elapsed() > 1500; });
    EXPECT_EQ(status(page.get()), QStringLiteral("Verification stopped because this page was closed."));
    EXPECT_TRUE(shownTexts(page.get(), "verificationFile").isEmpty());
}

// A card is rebuilt whenever what it shows changes, and the window redraws the page on every change: the
// focus stays on the control the operator chose, and a verification's controls hand it to each other, by
// keys as in the running program.
TEST_F(FirmwareLibraryPageTest, TheFocusFollowsTheVerificationAndStaysOnItsControlAcrossRedraws)
{
    selectModel(QStringLiteral("X6100"));
    const QString large = largeZip();
    ASSERT_FALSE(large.isEmpty());
    auto page = openPage();
    // The window must be active for QApplication::focusWidget() and key clicks to work.
    ASSERT_TRUE(activate(page.get()));
    const auto focused = [] {
        QWidget* widget = QApplication::focusWidget();
        return widget == nullptr ? QStringLiteral("<nothing>") : widget->objectName();
    };

    panels->answers.push_back(large);
    ASSERT_TRUE(focusByKeys(pushButton(page.get(), "inspectZIP")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return controller.state().firmwareVerificationTotal > 0; }));
    // The focus stays on the stop button even while progress reports redraw the card.
    EXPECT_EQ(focused(), "stopVerification"); // through progress redraws
    EXPECT_EQ(QApplication::focusWidget(), pushButton(page.get(), "stopVerification"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // While the run winds down, both buttons are disabled, so the focus rests on the heading.
    EXPECT_EQ(focused(), "archiveHeading"); // Stop and Inspect both off while the run winds down
    ASSERT_TRUE(waitUntil([&] { return !controller.state().verificationRunning(); }));
    EXPECT_EQ(QApplication::focusWidget(), pushButton(page.get(), "inspectZIP"));

    // A link keeps the focus through the window's redraws and a check in the card below, without a focus
    // event: its card is not rebuilt under it, so a screen reader does not speak it again.
    const auto modelGuide = [&]() -> QPushButton* {
        for (QPushButton* link : page->findChildren<QPushButton*>("link"))
            if (link->isVisible() && link->text() == "Model guide")
                return link;
        return nullptr;
    };
    QPushButton* guide = modelGuide();
    ASSERT_NE(guide, nullptr);
    ASSERT_TRUE(focusByKeys(guide));
    {
        // FocusMoves records every focus arrival for as long as it exists within this scope.
        const FocusMoves moves;
        page->refresh();
        inspect(page.get(), large);
        ASSERT_TRUE(waitUntil([&] { return controller.state().firmwareVerificationRead > 0; }));
        // The stop goes straight to the controller, so no key moves the focus away from the guide.
        controller.stopVerification();
        ASSERT_TRUE(waitUntil([&] { return !controller.state().verificationRunning(); }));
        EXPECT_EQ(QApplication::focusWidget(), guide);
        EXPECT_EQ(moves.arrivals, QStringList());
    }

    // Rebuilt with its card (another model), it keeps the focus by its title.
    selectModel(QStringLiteral("X6200"));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_NE(QApplication::focusWidget(), guide);
    // The focus moves to the new widget carrying the same title, not to the destroyed one.
    EXPECT_EQ(QApplication::focusWidget(), modelGuide());
}

// A check by keys, run to its end or stopped: each change of hands moves the focus once, straight to
// where it lands, though the cards are rebuilt on the way (Qt alone passes it through the cards below and
// the window's other controls first), and progress reports leave it where it is.
TEST_F(FirmwareLibraryPageTest, AZIPCheckByKeysMovesTheFocusOncePerHandOver)
{
    selectModel(QStringLiteral("X6100"));
    const QString small = dir.filePath(QStringLiteral("x6100udimg-251213001.zip"));
    ASSERT_TRUE(runPython(QStringLiteral("import sys, zipfile\n"
                                         "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                         "    z.writestr('x6100/part.bin', bytes(1000))\n"),
                          {small}));
    const QString large = largeZip();
    ASSERT_FALSE(large.isEmpty());
    auto page = openPage();
    ASSERT_TRUE(activate(page.get()));
    // The generation is read first, so the wait below can recognise this run. FocusMoves is
    // created after the focus reaches Inspect, so only the hand-overs are recorded. When stop is
    // true, the second Space presses the stop button that took the focus.
    const auto checkByKeys = [&](const QString& path, bool stop) {
        panels->answers.push_back(path);
        const std::int64_t before = controller.state().firmwareVerificationGeneration;
        EXPECT_TRUE(focusByKeys(pushButton(page.get(), "inspectZIP")));
        FocusMoves moves;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_TRUE(waitUntil([&] { return controller.state().firmwareVerificationGeneration > before; }));
        if (stop) {
            EXPECT_TRUE(waitUntil([&] { return controller.state().firmwareVerificationRead > 0; }));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        }
        EXPECT_TRUE(waitUntil([&] { return !controller.state().verificationRunning(); }));
        QCoreApplication::processEvents();
        return moves.arrivals;
    };
    // A run to its end hands the focus over twice: to the stop button, then back to Inspect. A
    // stopped run adds the heading text in between.
    EXPECT_EQ(checkByKeys(small, false), QStringList({"Stop verification", "Inspect local ZIP"}));
    EXPECT_EQ(checkByKeys(large, true),
              QStringList({"Stop verification", "Check a local archive", "Inspect local ZIP"}));
}

// Progress only moves the bar of the cards already built: what they show is what cards built afresh for
// the same moment show.
TEST_F(FirmwareLibraryPageTest, AProgressReportShowsWhatARebuildWould)
{
    selectModel(QStringLiteral("X6100"));
    auto page = openPage();
    ASSERT_TRUE(startLargeCheck(page.get()));
    ASSERT_TRUE(waitUntil([&] { return controller.state().firmwareVerificationTotal > 0; }));
    const std::uint64_t firstRead = controller.state().firmwareVerificationRead;
    // A second progress report means the bar on the existing page has moved at least once without
    // a rebuild.
    ASSERT_TRUE(waitUntil([&] { return controller.state().firmwareVerificationRead > firstRead; }));
    QPushButton* stop = pushButton(page.get(), "stopVerification");
    // A new page built from the same controller state shows what a full rebuild would show at this
    // moment.
    auto fresh = openPage();
    const auto look = [](QWidget* built) {
        auto* bar = shown<QProgressBar>(built, "verificationProgress");
        QStringList texts;
        for (QLabel* label : built->findChildren<QLabel*>())
            if (label->isVisibleTo(built))
                texts << label->text();
        return std::tuple(bar->minimum(), bar->maximum(), bar->value(), bar->width(), texts);
    };
    EXPECT_EQ(look(page.get()), look(fresh.get()));
    // The bar has moved past zero, so the comparison above is not between two empty bars.
    EXPECT_GT(std::get<2>(look(page.get())), 0);
    // The run is stopped so that the test does not end while a hash is still running.
    stop->click();
    ASSERT_TRUE(waitUntil([&] { return !controller.state().verificationRunning(); }));
}

TEST_F(FirmwareLibraryPageTest, ImageLayoutLines)
{
    selectModel(QStringLiteral("X6100"));
    const QString path = dir.filePath(QStringLiteral("card.img"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // (8192 + 131072 + 4096) × 512 = 73400320 bytes, enough room for both partitions listed
        // below.
        ASSERT_TRUE(file.resize((8192 + 131072 + 4096) * 512LL));
        const auto put = [&](qint64 at, const QByteArray& bytes) {
            file.seek(at);
            file.write(bytes);
        };
        put(510, "\x55\xAA");
        put(446, QByteArray("\x80\0\0\0\x0C\0\0\0\0\x20\0\0\0\0\x02\0", 16));
        put(462, QByteArray("\0\0\0\0\x83\0\0\0\0\x20\x02\0\0\x10\0\0", 16));
        // 8192 × 512 is where partition 1 starts, and (8192 + 131072) × 512 is where partition 2
        // starts. The later markers are placed at fixed offsets from these starts.
        put(8192LL * 512 + 510, "\x55\xAA");
        put((8192LL + 131072) * 512 + 1080, "\x53\xEF");
    }
    auto page = openPage();
    panels->answers.push_back(path);
    pushButton(page.get(), "inspectImage")->click();
    ASSERT_TRUE(waitUntil([&] { return controller.state().firmwareImageLayout.has_value(); }));
    QCoreApplication::processEvents();
    // Partition 2 starts at sector 8192 + 131072 = 139264. The sizes are 131072 × 512 bytes = 64.0
    // MiB and 4096 × 512 bytes = 2.0 MiB.
    EXPECT_EQ(
        shownTexts(page.get(), "partition"),
        QStringList(
            {"Partition 1: 0x0C · sector 8192 · 131072 sectors (64.0 MiB) · active · FAT boot-sector marker",
             "Partition 2: 0x83 · sector 139264 · 4096 sectors (2.0 MiB) · ext superblock marker"}));
    EXPECT_EQ(shownTexts(page.get(), "imageStatus"),
              QStringList{"MBR layout read from card.img. No content was changed."});
    screenshot(page.get(), QStringLiteral("firmware-library-image.png"));
}

} // namespace
} // namespace velmo
