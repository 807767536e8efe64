#include "app/ui/main_window.h"
#include "app/ui/told_texts.h"
#include "common/fake_file_panels.h"
#include "common/wait_until.h"
#include "recording/ui/digital_page.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace velmo;

namespace
{

class DigitalPageWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        window = std::make_unique<MainWindow>(defaults);
        window->resize(window->minimumSize());
        window->show();
        window->showPage(AppPage::digital);
        QCoreApplication::processEvents();
    }

    // Opens a real recording through the page's button and waits for its automatic scan.
    void openRecording(const QString& name)
    {
        panels->answers.push_back(QString(VELMO_TEST_DATA_DIR) + "/ft8-real/" + name);
        window->currentPage()->findChild<QPushButton*>("chooseWAVFile")->click();
        const DigitalPageState& s = window->model().recording.state;
        ASSERT_TRUE(test::waitUntil([&] { return s.ft8.scan.result && !s.waterfallInProgress; }));
    }

    void screenshot(const QString& name)
    {
        const QByteArray folder = qgetenv("VELMO_SCREENSHOT_DIR");
        QCoreApplication::processEvents();
        const QPixmap image = window->grab();
        EXPECT_EQ(image.size(), window->minimumSize());
        if (!folder.isEmpty())
            image.save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
    }

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.ini")};
    std::shared_ptr<fakes::FakeFilePanels> panels = fakes::FakeFilePanels::install();
    std::unique_ptr<MainWindow> window;
};

TEST_F(DigitalPageWindow, DecodedRecordingAtTheMinimumWindowSize)
{
    ASSERT_NE(qobject_cast<DigitalPage*>(window->currentPage()), nullptr);
    openRecording("191111_110130.wav");
    Page* page = window->currentPage();
    EXPECT_EQ(page->findChild<QLabel*>("wavFileName")->text(), "191111_110130.wav");
    EXPECT_EQ(page->findChild<QLabel*>("ft8RecordingStatus")->text(),
              "Whole-file FT8 scan finished for 191111_110130.wav.");
    screenshot("ft8-page-waterfall.png");
    page->findChild<QPushButton*>("buildFrequencyMap")->click();
    const DigitalPageState& s = window->model().recording.state;
    ASSERT_TRUE(test::waitUntil([&] { return s.wavFrequencyMap.has_value(); }));
    auto* scroll = window->findChild<QScrollArea*>("detailScroll");
    ASSERT_NE(scroll, nullptr);
    QCoreApplication::processEvents();
    const QWidget* name = page->findChild<QWidget*>("wavFileName");
    scroll->verticalScrollBar()->setValue(name->mapTo(scroll->widget(), QPoint(0, 0)).y() - 10);
    screenshot("ft8-page-summary.png");
    QWidget* results = page->findChild<QWidget*>("ft8WholeFileResults");
    results->findChild<QToolButton*>()->click(); // the group starts closed
    for (int i = 0; i < 3; ++i)                  // the rows join the page, which then grows
        QCoreApplication::processEvents();
    scroll->ensureWidgetVisible(results, 0, 380);
    screenshot("ft8-page-scan-results.png");
}

TEST_F(DigitalPageWindow, LeavingThePageDuringAScanStopsIt)
{
    panels->answers.push_back(QString(VELMO_TEST_DATA_DIR) + "/ft8-real/191111_110145.wav");
    window->currentPage()->findChild<QPushButton*>("chooseWAVFile")->click();
    const DigitalPageState& s = window->model().recording.state;
    ASSERT_TRUE(test::waitUntil([&] { return s.ft8.scan.cancellation != nullptr; }));
    window->showPage(AppPage::station);
    EXPECT_EQ(s.ft8.scan.status, "Scan stopped because this page was closed.");
    EXPECT_FALSE(s.ft8.scan.cancellation);
    EXPECT_FALSE(s.ft8.search.inProgress);
}

// The timing card's clock lines say a time only while the page shows and its clock ticks: away, they hold
// no text, so none says a time long gone, and their emptying as the page goes is told to no one; back on the
// page each is told once, with the time.
TEST_F(DigitalPageWindow, TimingLinesAreEmptyAwayAndToldOnceAtTheShow)
{
    const char* lines[] = {"macUTC", "slotLine", "boundaryLine"};
    const auto text = [&](const char* name) { return window->findChild<QLabel*>(name)->text(); };
    EXPECT_TRUE(text("slotLine").startsWith(QStringLiteral("FT8 slot "))) << text("slotLine").toStdString();
    {
        const test::HeardOnBus leaving;
        window->showPage(AppPage::help);
        test::runFor(500); // the page's ticks would have run meanwhile
        for (const char* name : lines) {
            EXPECT_EQ(text(name), QString()) << name;
            EXPECT_TRUE(test::HeardOnBus::inside(leaving.heard(), window->findChild<QLabel*>(name)).empty())
                << name;
        }
    }

    const test::HeardOnBus bus;
    window->showPage(AppPage::digital);
    // The show and its redraw, before the page's first tick.
    EXPECT_TRUE(text("macUTC").startsWith(QStringLiteral("Mac UTC: ")));
    EXPECT_TRUE(text("slotLine").contains(QStringLiteral(" s until the next boundary")));
    EXPECT_TRUE(text("boundaryLine").startsWith(QStringLiteral("Current boundary: ")));
    for (const char* name : lines)
        EXPECT_EQ(test::HeardOnBus::inside(bus.heard(), window->findChild<QLabel*>(name)).size(), 1) << name;
}

// Work the leave stopped says so on its line, told to no one as the page goes: the next show tells it, once.
TEST_F(DigitalPageWindow, WorkStoppedByTheLeaveIsToldOnceAtTheNextShow)
{
    openRecording("191111_110130.wav");
    window->model().clockCheck.setTimeServerIPv4(QStringLiteral("127.0.0.1")); // loopback only
    const struct {
        const char* pressed;
        const char* line;
        QString stopped;
    } cases[] = {
        {"searchFT8", "ft8SearchStatus", "Search stopped because this page was closed."},
        {"checkFT4Sync", "ft4SyncStatus", "Check stopped because this page was closed."},
        {"searchFT4", "ft4SearchStatus", "Search stopped because this page was closed."},
        {"checkMacClock", "clockCheckStatus", "Clock check stopped because this page was closed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressed);
        window->showPage(AppPage::digital);
        QCoreApplication::processEvents();
        auto* line = window->currentPage()->findChild<QLabel*>(c.line);
        ASSERT_NE(line, nullptr);
        window->currentPage()->findChild<QPushButton*>(c.pressed)->click();
        {
            const test::HeardOnBus leaving;
            window->showPage(AppPage::help); // in the same turn: the work is still under way
            EXPECT_EQ(line->text(), c.stopped);
            EXPECT_TRUE(test::HeardOnBus::inside(leaving.heard(), line).empty());
        }
        test::runFor(200);
        {
            const test::HeardOnBus bus;
            window->showPage(AppPage::digital);
            QCoreApplication::processEvents();
            EXPECT_EQ(test::HeardOnBus::inside(bus.heard(), line).size(), 1u);
        }
        window->showPage(AppPage::help);
        const test::HeardOnBus again;
        window->showPage(AppPage::digital);
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::HeardOnBus::inside(again.heard(), line).empty()) << "told once";
    }
}

// A press the accessibility action asked for while the page showed and served once it has gone (the bus's
// call waits its turn behind the keys that left) starts nothing: no work runs unseen, and back on the page
// no line says work is under way and every button acts.
TEST_F(DigitalPageWindow, APressServedAfterTheLeaveStartsNothing)
{
    openRecording("191111_110130.wav");
    window->model().clockCheck.setTimeServerIPv4(QStringLiteral("127.0.0.1")); // loopback only
    const DigitalPageState& s = window->model().recording.state;
    const MacClockCheckState& clock = window->model().clockCheck.state;
    const struct {
        const char* pressed;
        std::function<bool()> underWay;
    } cases[] = {
        {"checkFT4Sync", [&] { return s.ft4.check.inProgress; }},
        {"searchFT4", [&] { return s.ft4.search.inProgress; }},
        {"checkFT8Sync", [&] { return s.ft8.check.inProgress; }},
        {"searchFT8", [&] { return s.ft8.search.inProgress; }},
        {"scanFT8", [&] { return s.ft8.scan.cancellation != nullptr; }},
        {"checkMacClock", [&] { return clock.clockCheckInProgress; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressed);
        window->showPage(AppPage::digital);
        QCoreApplication::processEvents();
        auto* button = window->currentPage()->findChild<QPushButton*>(c.pressed);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
        window->showPage(AppPage::help);
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        test::runFor(200);
        EXPECT_FALSE(c.underWay());
        window->showPage(AppPage::digital);
        QCoreApplication::processEvents();
        EXPECT_TRUE(button->isEnabled());
    }
}

} // namespace
