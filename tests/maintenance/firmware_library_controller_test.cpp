/*
 * Drives the firmware page controller through real files in a temporary folder, and answers its
 * file dialogs with a fake that hands out queued paths and records each request. One group of
 * tests covers ZIP verification, where a hash is computed and then the ZIP directory is listed.
 * The other covers MBR image reading. Most tests check what happens to a result that arrives late:
 * after a stop, a replacing run, leaving the page, a model change or destroying the controller.
 * Waiting helpers poll the controller state, because results are delivered asynchronously after
 * the start call returns.
 */
#include "maintenance/firmware/firmware_library_controller.h"

#include "common/fake_file_panels.h"
#include "common/qt_printers.h"
#include "maintenance/maintenance_fixtures.h"
#include "support/window_settings.h"

#include "common/wait_until.h"
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using namespace velmo::test;
using namespace std::chrono_literals;
using VerificationError = FirmwareFileVerifier::VerificationError;

// Status the controller shows after pageDisappeared cancels a verification; later deliveries must
// not replace it.
const QString pageClosed = QStringLiteral("Verification stopped because this page was closed.");

class FirmwareLibraryControllerTest : public ::testing::Test
{
  protected:
    // A chosen file only starts work while the shell shows the firmware page and the selected
    // model matches the catalog entry, so every test begins in that state.
    FirmwareLibraryControllerTest()
    {
        shell.page = AppPage::firmware;
        WindowSettings::setSelectedRadioModel(QStringLiteral("X6100"), defaults);
    }

    // Returns the full path inside the temporary folder. A failed open records a test failure but
    // still returns the path.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // A sparse file large enough that hashing it takes a while.
    QString large(const QString& name = QStringLiteral("large.zip"))
    {
        // A sparse file takes no real disk space, but hashing still reads every byte, so stop and
        // replace tests can act while the run is still going.
        const QString path = dir.filePath(name);
        EXPECT_TRUE(makeSparseFile(path, 4294967296LL));
        return path;
    }
    QString zipWithEntries(int count)
    {
        // python3's zipfile writes `count` entries named firmware/part00.bin and so on; entry i
        // holds i zero bytes, so 31 gives part00 to part30.
        const QString path = dir.filePath(QStringLiteral("entries-%1.zip").arg(count));
        EXPECT_TRUE(runPython(QStringLiteral("import sys, zipfile\n"
                                             "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                             "    for i in range(int(sys.argv[2])):\n"
                                             "        z.writestr('firmware/part%02d.bin' % i, bytes(i))\n"),
                              {path, QString::number(count)}));
        return path;
    }
    const FirmwareLibraryState& state() const { return controller.state(); }
    // Dereferences without a check, so the catalog must have an X6100 entry.
    FirmwareCatalogEntry x6100() const { return *FirmwareCatalog::entry(QStringLiteral("X6100")); }
    bool finished()
    {
        // True once the run ends within waitUntil's own limit, false if it never ends.
        return waitUntil([this] { return !state().verificationRunning(); });
    }
    // Lets every pending delivery arrive.
    void drain(std::chrono::milliseconds time = 300ms)
    {
        QElapsedTimer timer;
        timer.start();
        // The predicate only turns true after `time` has passed, so polling runs for the whole
        // period; the result is ignored because the full wait is the point.
        waitUntil([&] { return timer.elapsed() > time.count(); });
    }

    // Declaration order matters: defaults stores its file in dir, and the controller, built last,
    // holds shell and defaults after the fake panels are installed.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    ShellState shell;
    std::shared_ptr<fakes::FakeFilePanels> panels = fakes::FakeFilePanels::install();
    FirmwareLibraryController controller{shell, defaults};
};

TEST_F(FirmwareLibraryControllerTest, VerifiesAndListsAChosenPackage)
{
    // The queued path is what the next file dialog returns.
    panels->answers.push_back(zipWithEntries(31));
    controller.chooseFirmwareFile(x6100());
    // Generation 1 shows exactly one run was started from the choice.
    ASSERT_TRUE(waitUntil([this] { return state().firmwareVerificationGeneration == 1; }));
    ASSERT_TRUE(finished());
    ASSERT_TRUE(state().firmwareVerification.has_value());
    EXPECT_EQ(state().firmwareVerificationStatus,
              QStringLiteral(
                  "Local hash computed. The published checksum does not establish this ZIP's identity."));
    // After success both progress counters equal the hashed size.
    EXPECT_EQ(state().firmwareVerificationRead, state().firmwareVerification->byteCount);
    EXPECT_EQ(state().firmwareVerificationTotal, state().firmwareVerification->byteCount);
    ASSERT_TRUE(state().firmwareArchiveInventory.has_value());
    EXPECT_EQ(state().firmwareArchiveInventory->items.size(), 31);
    EXPECT_EQ(state().firmwareArchiveStatus,
              QStringLiteral(
                  "ZIP directory read without extracting files. Inner file contents were not verified."));
    // Exactly one dialog was opened, and it was limited to ZIP files.
    ASSERT_EQ(panels->requests.size(), 1u);
    EXPECT_EQ(panels->requests[0].request.nameFilters, QStringList{QStringLiteral("ZIP archive (*.zip)")});
}

TEST_F(FirmwareLibraryControllerTest, AListingFailureKeepsTheHash)
{
    // Three bytes of text can be hashed but have no ZIP directory, so the hash is kept while the
    // listing fails on its own.
    controller.startVerification(write(QStringLiteral("notes.zip"), "abc"), x6100());
    ASSERT_TRUE(finished());
    ASSERT_TRUE(state().firmwareVerification.has_value());
    EXPECT_FALSE(state().firmwareArchiveInventory.has_value());
    EXPECT_EQ(
        state().firmwareArchiveStatus,
        QStringLiteral("ZIP directory could not be inspected: The selected file has an invalid or incomplete "
                       "ZIP directory."));
}

TEST_F(FirmwareLibraryControllerTest, StopMidHashRetainsNothing)
{
    controller.startVerification(large(), x6100());
    // The status is set before any background work reports back.
    EXPECT_EQ(state().firmwareVerificationStatus, QStringLiteral("Reading the selected local archive…"));
    // A nonzero total shows hashing has begun, so the stop lands mid-hash.
    ASSERT_TRUE(waitUntil([this] { return state().firmwareVerificationTotal > 0; }));
    const auto running = state().firmwareVerificationCancellation;
    controller.stopVerification();
    EXPECT_EQ(state().firmwareVerificationStatus, QStringLiteral("Stopping local file verification…"));
    EXPECT_TRUE(running->isCancelled());
    // Stopping only flags the token; the run is still counted as running until it reports its end.
    EXPECT_EQ(state().firmwareVerificationCancellation, running); // still running until its end arrives
    ASSERT_TRUE(finished());
    EXPECT_EQ(state().firmwareVerificationStatus,
              QStringLiteral("File verification stopped. No result was retained."));
    EXPECT_FALSE(state().firmwareVerification.has_value());
    EXPECT_FALSE(state().firmwareArchiveInventory.has_value());
    EXPECT_TRUE(state().firmwareArchiveStatus.isEmpty());
}

TEST_F(FirmwareLibraryControllerTest, LeavingThePageStopsTheRunAndDropsItsResult)
{
    controller.startVerification(large(), x6100());
    ASSERT_TRUE(waitUntil([this] { return state().firmwareVerificationTotal > 0; }));
    const auto running = state().firmwareVerificationCancellation;
    shell.page = AppPage::station;
    // Unlike stopVerification, leaving the page ends the run at once: the flag clears immediately
    // and the status is final.
    controller.pageDisappeared();
    EXPECT_EQ(state().firmwareVerificationStatus, pageClosed);
    EXPECT_FALSE(state().verificationRunning());
    EXPECT_TRUE(running->isCancelled());
    // The long drain lets the cancelled run's late end arrive; it must change neither the status
    // nor the stored result.
    drain(1500ms);
    EXPECT_EQ(state().firmwareVerificationStatus, pageClosed);
    EXPECT_FALSE(state().firmwareVerification.has_value());
}

TEST_F(FirmwareLibraryControllerTest, AReplacedRunIsStopped)
{
    controller.startVerification(large(), x6100());
    const auto first = state().firmwareVerificationCancellation;
    // Starting a second run cancels the first token at the same moment.
    controller.startVerification(write(QStringLiteral("small.zip"), "abc"), x6100());
    EXPECT_TRUE(first->isCancelled());
    ASSERT_TRUE(finished());
    // The drain lets any late delivery from the cancelled large run arrive; the kept result must
    // still be small.zip's.
    drain();
    ASSERT_TRUE(state().firmwareVerification.has_value());
    EXPECT_EQ(state().firmwareVerification->filename, QStringLiteral("small.zip"));
}

TEST_F(FirmwareLibraryControllerTest, AChoiceCompletingAfterThePageOrModelChangedStartsNothing)
{
    panels->answers.push_back(write(QStringLiteral("a.zip"), "abc"));
    controller.chooseFirmwareFile(x6100());
    // The page changes before the dialog's answer is delivered, so the choice is dropped and no
    // generation is counted.
    shell.page = AppPage::help;
    drain();
    EXPECT_EQ(state().firmwareVerificationGeneration, 0);
    EXPECT_TRUE(state().firmwareVerificationStatus.isEmpty());

    shell.page = AppPage::firmware;
    panels->answers.push_back(write(QStringLiteral("a.zip"), "abc"));
    controller.chooseFirmwareFile(x6100());
    // Same check with the model changed instead, while the page stays on firmware.
    WindowSettings::setSelectedRadioModel(QStringLiteral("G90"), defaults);
    drain();
    EXPECT_EQ(state().firmwareVerificationGeneration, 0);
}

TEST_F(FirmwareLibraryControllerTest, AModelChangeStopsAndClearsEverything)
{
    controller.startVerification(large(), x6100());
    const auto running = state().firmwareVerificationCancellation;
    // An image reading is also in flight, so the reset must clear both kinds of work.
    controller.startImageReading(write(QStringLiteral("card.img"), QByteArray(512, 0)));
    WindowSettings::setSelectedRadioModel(QStringLiteral("G90"), defaults);
    controller.resetForModelChange();
    EXPECT_TRUE(running->isCancelled());
    EXPECT_FALSE(state().verificationRunning());
    EXPECT_TRUE(state().firmwareVerificationStatus.isEmpty());
    EXPECT_TRUE(state().firmwareImageStatus.isEmpty());
    // Restoring X6100 before draining means a late delivery no longer differs from the current
    // model; the statuses must still stay empty.
    WindowSettings::setSelectedRadioModel(QStringLiteral("X6100"), defaults);
    drain(1000ms);
    EXPECT_TRUE(state().firmwareVerificationStatus.isEmpty());
    EXPECT_TRUE(state().firmwareImageStatus.isEmpty());
    EXPECT_FALSE(state().firmwareVerification.has_value());
}

TEST_F(FirmwareLibraryControllerTest, AClosedWindowStopsItsRun)
{
    // A separate controller, so destroying it leaves the fixture's controller untouched.
    auto window = std::make_unique<FirmwareLibraryController>(shell, defaults);
    window->startVerification(large(), x6100());
    const auto running = window->state().firmwareVerificationCancellation;
    window.reset();
    EXPECT_TRUE(running->isCancelled());
}

TEST_F(FirmwareLibraryControllerTest, ImageReadings)
{
    // 2048 bytes is 4 sectors of 512. Bytes 510 and 511 hold the MBR boot signature. The first
    // partition entry at offset 446 gets a type byte at +4, start sector 1 at +8 and sector count
    // 3 at +12, ending at sector 4. So one partition is expected.
    QByteArray image(2048, 0);
    image[510] = char(0x55);
    image[511] = char(0xAA);
    image[446 + 4] = 0x83;
    image[446 + 8] = 1;
    image[446 + 12] = 3;
    panels->answers.push_back(write(QStringLiteral("first.img"), QByteArray(1000, 0)));
    panels->answers.push_back(write(QStringLiteral("card.img"), image));
    // Two choices in a row; the status must name card.img, the later one.
    controller.chooseFirmwareImage();
    controller.chooseFirmwareImage();
    ASSERT_TRUE(waitUntil([this] { return state().firmwareImageLayout.has_value(); }));
    drain();
    EXPECT_EQ(state().firmwareImageStatus,
              QStringLiteral("MBR layout read from card.img. No content was changed."));
    EXPECT_EQ(state().firmwareImageLayout->partitions.size(), 1);
    // requests[0] is the first dialog, limited to disk images.
    EXPECT_EQ(panels->requests[0].request.nameFilters, QStringList{QStringLiteral("Disk image (*.img)")});

    // Leaving the page drops a pending reading and says so, instead of "Reading…" with nothing running.
    controller.startImageReading(dir.filePath(QStringLiteral("card.img")));
    // Set before the background reading starts.
    EXPECT_EQ(state().firmwareImageStatus, QStringLiteral("Reading the local image layout…"));
    shell.page = AppPage::station;
    controller.pageDisappeared();
    drain();
    EXPECT_EQ(state().firmwareImageStatus,
              QStringLiteral("Image reading stopped because this page was closed."));
    EXPECT_FALSE(state().firmwareImageLayout.has_value());

    // An error is the inspector's own sentence.
    shell.page = AppPage::firmware;
    // 1000 bytes is one whole sector plus 488, so the inspector refuses it and its sentence is
    // shown as is.
    controller.startImageReading(dir.filePath(QStringLiteral("first.img")));
    ASSERT_TRUE(waitUntil(
        [this] { return state().firmwareImageStatus != QStringLiteral("Reading the local image layout…"); }));
    EXPECT_EQ(state().firmwareImageStatus,
              QStringLiteral("The image is too short or is not a whole number of 512-byte sectors."));
}

} // namespace
} // namespace velmo
