// The Radio Screen page over a live view from the fake radio: buttons, address edits, copy and save.
#include "../radio_screen_fixture.h"
#include "common/fake_file_panels.h"
#include "common/press_while_panel_asks.h"
#include "common/queue_blocker.h"
#include "maintenance/screen/radio_screen_window.h"
#include "maintenance/ui/radio_screen_page.h"
#include "maintenance/ui/radio_screen_view.h"
#include "support/file_write_queues.h"

#include "common/wait_until.h"
#include "support/isolated_text.h"
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

using namespace velmo;
using namespace velmo::testing;

namespace
{

class RadioScreenPageTest : public ::testing::Test
{
  protected:
    RadioScreenPageTest()
    {
        RadioScreenSettings::setIPv4("127.0.0.1", defaults);
        state.stream = std::make_unique<RadioScreenStream>(std::nullopt, fakePrograms());
        page = std::make_unique<RadioScreenPage>(defaults, state);
        page->resize(900, 900);
    }

    template <typename T> T* child(const char* name) { return page->findChild<T*>(name); }
    QPushButton* startStop() { return child<QPushButton>("startStop"); }
    QString status() { return child<QLabel>("streamStatus")->text(); }
    QString saveStatus() { return child<QLabel>("saveStatus")->text(); }

    void startAndWaitForFrame()
    {
        startStop()->click();
        ASSERT_TRUE(test::waitUntil([&] { return state.stream->frame().has_value(); }))
            << status().toStdString();
    }

    RadioScreenTestFolder folder;
    UserDefaults defaults{folder.path("defaults.ini")};
    std::shared_ptr<fakes::FakeFilePanels> panels = fakes::FakeFilePanels::install();
    RadioScreenWindowState state;
    std::unique_ptr<RadioScreenPage> page;
};

TEST_F(RadioScreenPageTest, WithoutAFrameCopyAndSaveAreDisabled)
{
    EXPECT_FALSE(child<QPushButton>("copyImage")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("savePNG")->isEnabled());
    EXPECT_EQ(startStop()->text(), "Start live view");
    EXPECT_EQ(status(), "Enter the X6100 address and start the live view.");
    RadioScreenView* view = child<RadioScreenView>("radioScreenView");
    EXPECT_TRUE(view->image().isNull());
    EXPECT_EQ(view->accessibleName(), "No screen image captured");
    EXPECT_EQ(view->heightForWidth(500), 300);
    EXPECT_EQ(view->heightForWidth(1000), 480); // at most 800 wide
    EXPECT_FALSE(child<QLabel>("frameDetail")->isVisibleTo(page.get()));

    // Nothing happens without a frame.
    page->copyImage();
    page->saveRadioScreenPNG();
    QTest::qWait(20);
    EXPECT_TRUE(panels->requests.empty());
    EXPECT_TRUE(state.saveStatus.text.isEmpty());
}

TEST_F(RadioScreenPageTest, FramesShowAndAnAddressEditStopsTheView)
{
    startAndWaitForFrame();
    EXPECT_EQ(startStop()->text(), "Stop live view");
    EXPECT_TRUE(child<QPushButton>("copyImage")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("savePNG")->isEnabled());
    EXPECT_TRUE(
        child<QLabel>("frameDetail")->text().startsWith(QString::fromUtf8("800 × 480  ·  Captured ")));
    EXPECT_EQ(child<RadioScreenView>("radioScreenView")->image().size(), QSize(800, 480));
    EXPECT_EQ(child<RadioScreenView>("radioScreenView")->accessibleName(),
              "Current X6100 display screenshot");

    page->copyImage();
    EXPECT_EQ(saveStatus(), "Copied the current frame as PNG.");
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(QImage::fromData(copied->data("image/png"), "PNG").size(), QSize(800, 480));

    const pid_t ssh = state.stream->sshProcessID();
    QTest::keyClick(child<QLineEdit>("radioScreenIPv4"), Qt::Key_2);
    EXPECT_EQ(RadioScreenSettings::ipv4(defaults), "127.0.0.12");
    EXPECT_EQ(startStop()->text(), "Start live view");
    EXPECT_EQ(status(), "Live view stopped.");
    EXPECT_FALSE(state.stream->frame().has_value());
    EXPECT_TRUE(state.saveStatus.text.isEmpty());
    EXPECT_FALSE(child<QPushButton>("savePNG")->isEnabled());
    EXPECT_TRUE(test::waitUntil([&] { return processGone(ssh); })) << "ssh still running";
}

TEST_F(RadioScreenPageTest, SavesThePNGWhereTheOperatorChooses)
{
    startAndWaitForFrame();
    page->disappeared(); // leaving the page stops the view and keeps the frame
    EXPECT_FALSE(state.stream->isStreaming());
    EXPECT_EQ(state.stream->status(), "Live view stopped. The last frame remains visible.");

    panels->answers = {folder.path("saved.png"), std::nullopt, folder.path("fb0") + "/X6100-screen.png"};
    page->saveRadioScreenPNG();
    ASSERT_TRUE(test::waitUntil([&] { return !saveStatus().isEmpty(); }));
    EXPECT_EQ(saveStatus(), "Saved " + isolatedText(u"saved.png") + ".");
    ASSERT_EQ(panels->requests.size(), 1u);
    EXPECT_TRUE(panels->requests[0].save);
    EXPECT_EQ(panels->requests[0].request.suggestedName, "X6100-screen.png");
    EXPECT_EQ(panels->requests[0].request.nameFilters, QStringList({"PNG image (*.png)"}));
    const QImage saved(folder.path("saved.png"), "PNG");
    EXPECT_EQ(saved.size(), QSize(800, 480));
    EXPECT_EQ(QColor(saved.pixel(790, 10)), QColor(Qt::red));

    // Cancelling leaves the sentence as it was.
    page->saveRadioScreenPNG();
    QTest::qWait(50);
    EXPECT_EQ(saveStatus(), "Saved " + isolatedText(u"saved.png") + ".");

    // A folder that cannot hold the file (here a plain file stands where the folder should be).
    page->saveRadioScreenPNG();
    ASSERT_TRUE(test::waitUntil([&] { return saveStatus() != "Saved " + isolatedText(u"saved.png") + "."; }))
        << saveStatus().toStdString();
    EXPECT_TRUE(saveStatus().startsWith("Could not save PNG: ")) << saveStatus().toStdString();
    EXPECT_GT(saveStatus().size(), QString("Could not save PNG: ").size());
    EXPECT_TRUE(state.stream->frame().has_value());
}

// Save PNG… pressed again while the first picture waits on the chosen files' queue: the button reads
// "Saving…", no second panel opens, the press is told the PNG is still being saved, and the first is saved.
TEST_F(RadioScreenPageTest, ASecondSaveWhileThePictureIsWrittenIsToldSo)
{
    startAndWaitForFrame();
    page->disappeared();
    panels->answers = {folder.path("first.png"), folder.path("second.png")};
    auto* save = child<QPushButton>("savePNG");
    // Lives until the test ends: its job may still be waking when it is released.
    test::QueueBlocker held(chosenFileQueue());
    save->click();
    ASSERT_TRUE(test::waitUntil([&] { return save->text() == "Saving…"; }));
    save->click();
    EXPECT_EQ(saveStatus(), "The save of the PNG is still under way.");
    EXPECT_EQ(panels->requests.size(), 1u);
    held.release();
    ASSERT_TRUE(test::waitUntil([&] { return saveStatus() == "Saved " + isolatedText(u"first.png") + "."; }))
        << saveStatus().toStdString();
    EXPECT_EQ(save->text(), "Save PNG…");
    EXPECT_FALSE(QFile::exists(folder.path("second.png")));
}

// Save PNG… pressed again while its panel asks: no second panel, and the press told on the button that the
// PNG's save is still under way.
TEST_F(RadioScreenPageTest, SavePNGPressedAgainWhileItsPanelAsksIsToldSo)
{
    startAndWaitForFrame();
    page->disappeared();
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    test::expectSecondPressToldWhilePanelAsks(*panels, child<QPushButton>("savePNG"),
                                              RadioScreenSaving::stillUnderWaySentence,
                                              [&] { return !page->pngSave().underWay(); });
}

TEST_F(RadioScreenPageTest, AddressIsTrimmedForTheStartButStoredAsTyped)
{
    // Leading zeros reach ssh and nc as plain decimal, which they could otherwise read as octal.
    // 15 characters, the field's limit.
    RadioScreenSettings::setIPv4("  127.000.0.01 ", defaults);
    startAndWaitForFrame();
    EXPECT_EQ(folder.sshArguments().at(11).toString(), "root@127.0.0.1");
    EXPECT_TRUE(folder.sshStdin().endsWith("\"))\n"));
    EXPECT_TRUE(folder.sshStdin().contains("\nmain_tcp(\"127.0.0.1\", bytes.fromhex(\""));
    EXPECT_EQ(RadioScreenSettings::ipv4(defaults), "  127.000.0.01 ");

    const QByteArray screenshots = qgetenv("VELMO_SCREENSHOT_DIR");
    if (!screenshots.isEmpty()) {
        ASSERT_TRUE(test::waitUntil([&] { return status().startsWith("Direct live video"); }))
            << status().toStdString();
        QCoreApplication::processEvents();
        page->grab().save(QDir(QString::fromLocal8Bit(screenshots)).filePath("radio-screen-page.png"));
    }
    startStop()->click();
    EXPECT_EQ(startStop()->text(), "Start live view");
}

} // namespace
