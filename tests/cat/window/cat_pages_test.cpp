/*
 * Tests for the CAT window's Connection, Studio and Telemetry pages, driven through their widgets
 * as an operator would. Each test builds a page over the fixture's window controller, or a
 * separate one, and finds widgets by object name. It acts by clicks, key presses or directly
 * emitted signals. It then waits for queued settings writes, port scans or probe replies before
 * checking label texts, visibility, enabled states and what the settings store holds.
 */
#include "cat/ui/cat_connection_page.h"
#include "cat/ui/cat_studio_page.h"
#include "cat/ui/telemetry_page.h"
#include "cat_window_fixture.h"
#include "common/accessible_events.h"
#include "common/fake_file_panels.h"
#include "common/held_settings_queue.h"
#include "common/wait_until.h"
#include "support/ui/page_frame.h"
#include "support/window_actions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <thread>

namespace velmo::test
{
namespace
{

using namespace std::chrono_literals;

// Finds a descendant of type T by object name. A missing widget is recorded as a non-fatal failure
// that carries the name, and null is returned.
template <typename T> T* child(QWidget& page, const char* name)
{
    T* found = page.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Goes through child, so a label missing under a changed name fails with that name in the message.
QString labelText(QWidget& page, const char* name)
{
    return child<QLabel>(page, name)->text();
}

// Records each page the Telemetry page asks the shell to show, in order, and ignores model
// selection and refresh requests. A test can then check which navigation a button caused.
class FakeWindow : public WindowActions
{
  public:
    void showPage(AppPage page) override { shown.push_back(page); }
    void selectRadioModel(const QString&) override {}
    void refreshPage() override {}
    std::vector<AppPage> shown;
};

using CATPages = CATWindowFixture;

// The speed picker moved by keys while the earlier choice is written: each choice stays shown through the
// page's redraws, and the last one is the one in force and stored.
TEST_F(CATPages, ASpeedChosenByKeysDuringAnEarlierWriteStaysChosen)
{
    CATConnectionPage page(*window);
    page.show();
    auto* speed = child<QComboBox>(page, "speed");
    // The picker starts at 19200, and each Down key moves one entry, here to 38400 and then
    // 115200.
    ASSERT_EQ(speed->currentData().toInt(), 19200);
    {
        // While this is in scope, settings writes are held, so the second key press happens while
        // the first choice's write is still pending.
        HeldSettingsQueue held;
        for (int expected : {38400, 115200}) {
            QTest::keyClick(speed, Qt::Key_Down);
            // A redraw in the middle of a held write must keep the operator's latest choice on
            // screen, not the last stored value.
            page.refresh();
            EXPECT_EQ(speed->currentData().toInt(), expected);
        }
    }
    // Leaving the scope lets both writes run. The final check shows the last choice wins in the
    // page, the window state and the store alike.
    ASSERT_TRUE(writesEnded());
    page.refresh();
    EXPECT_EQ(speed->currentData().toInt(), 115200);
    EXPECT_EQ(window->state().connectionSettings.baudRate, 115200);
    EXPECT_EQ(RadioConnectionSettingsStore(*defaults).load("G90").baudRate, 115200);
}

TEST_F(CATPages, ConnectionPageProbesTheListedRadioAndLocksAfterReportedTransmit)
{
    startRadio();
    CATConnectionPage page(*window);
    page.show();
    // No port at first: the sentence says so, and no empty picker stands beside it.
    EXPECT_FALSE(child<QLabel>(page, "noPorts")->isHidden());
    EXPECT_FALSE(child<QComboBox>(page, "portPicker")->isVisible());
    // Listing the simulated radio's port hides the no-ports sentence and shows the picker in its
    // place.
    listPorts({radio->portPath()});
    EXPECT_TRUE(child<QLabel>(page, "noPorts")->isHidden());
    EXPECT_TRUE(child<QComboBox>(page, "portPicker")->isVisible());

    auto* picker = child<QComboBox>(page, "portPicker");
    // Two entries: the "Choose a port" prompt at index 0 and the one listed port, so activating
    // index 1 chooses the radio.
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->itemText(0), "Choose a port");
    emit picker->activated(1);
    ASSERT_TRUE(writesEnded());
    EXPECT_EQ(window->state().connectionSettings.portPath, radio->portPath());
    auto* identify = child<QPushButton>(page, "identify");
    // Identify stays disabled until the cable box is checked. After that, both Identify and Read
    // Status become enabled.
    EXPECT_FALSE(identify->isEnabled());
    child<QCheckBox>(page, "cableConfirmed")->click();
    ASSERT_TRUE(identify->isEnabled());
    EXPECT_TRUE(child<QPushButton>(page, "readStatus")->isEnabled());

    identify->click();
    // While the probe runs, the status says it is checking and Stop is shown. Once the reply is
    // delivered, the status gives the matched ID and Stop is hidden again.
    EXPECT_EQ(labelText(page, "probeStatus"), QString::fromUtf8("Checking CI-V identity only…"));
    EXPECT_FALSE(child<QPushButton>(page, "stop")->isHidden());
    ASSERT_TRUE(waitForDelivery());
    EXPECT_EQ(labelText(page, "probeStatus"),
              "CI-V ID 0x0090 matches the G90 profile. Physical model and firmware "
              "still need operator confirmation.");
    EXPECT_TRUE(child<QPushButton>(page, "stop")->isHidden());

    // Each attempt row is named "attempt-" plus its id without braces. The front of the history is
    // the probe just run.
    const QUuid id = window->state().attemptHistory.attempts().front().id;
    auto* row = page.findChild<QWidget*>("attempt-" + id.toString(QUuid::WithoutBraces));
    ASSERT_NE(row, nullptr);
    auto* observation = row->findChild<QComboBox*>("pttObservation");
    ASSERT_NE(observation, nullptr);
    EXPECT_TRUE(row->findChild<QLineEdit*>("observationNote")->isHidden());
    // The combo index is the enum's value, so this picks an unexpected transmit as the operator's
    // report.
    emit observation->activated(int(OperatorPTTObservation::unexpectedTransmit));

    // The lock holds at once; its incident and sentence come when its write ended.
    EXPECT_FALSE(child<QWidget>(page, "lockBanner")->isHidden());
    // Once the lock's write has ended, the incident names the model and port. The cable box is
    // also unchecked and disabled, Identify stays off, and the note field for the observation
    // appears.
    ASSERT_TRUE(writesEnded());
    EXPECT_TRUE(
        labelText(page, "incident").startsWith("First reported incident: G90 \u00B7 " + radio->portPath()));
    EXPECT_EQ(
        labelText(page, "probeStatus"),
        "CAT reads locked after unexpected TX/CW. Inspect the radio and cable before any further test.");
    EXPECT_FALSE(child<QCheckBox>(page, "cableConfirmed")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(page, "cableConfirmed")->isEnabled());
    EXPECT_FALSE(identify->isEnabled());
    EXPECT_FALSE(row->findChild<QLineEdit*>("observationNote")->isHidden());
}

// Until the first scan of the ports has answered (a device folder slow to list) the page says it is looking,
// never that there are none.
TEST_F(CATPages, PortsNotListedYetAreNeverSaidToBeNone)
{
    // While the flag is set, the catalog's scan function keeps sleeping, so the first scan has not
    // answered when the page is shown.
    std::atomic<bool> held = true;
    SerialPortCatalog slow([&] {
        while (held)
            std::this_thread::sleep_for(10ms);
        return SerialPortInventory{};
    });
    // A second controller built on services that use the slow catalog, leaving the fixture's
    // window untouched.
    CATWindowController other(otherWindowServices(&slow), QStringLiteral("G90"));
    CATConnectionPage page(other);
    page.show();
    auto* none = child<QLabel>(page, "noPorts");
    EXPECT_EQ(none->text(), "Looking for serial ports…");
    EXPECT_FALSE(none->isHidden());
    // Releasing the flag lets the scan return an empty inventory. Only then may the sentence
    // change to "none found".
    held = false;
    ASSERT_TRUE(scanned(slow));
    ASSERT_TRUE(test::waitUntil([&] { return none->text() == "No CAT serial-port candidates were found."; }));
    EXPECT_FALSE(none->isHidden());
}

TEST_F(CATPages, ConnectionPageShowsOnlyTheNoProfileSentenceForModelsWithoutAProfile)
{
    CATConnectionPage page(*window);
    page.show();
    // X6200 has no radio-ID profile, so the page shows the no-profile sentence and hides Identify
    // rather than disabling it.
    window->selectModel("X6200");
    EXPECT_FALSE(child<QLabel>(page, "noProfile")->isHidden());
    EXPECT_EQ(labelText(page, "noProfile"), "This build has no documented radio-ID profile for X6200. Live "
                                            "probing is unavailable for this model.");
    EXPECT_FALSE(child<QPushButton>(page, "identify")->isVisible());
}

TEST_F(CATPages, StudioPageDecodesPreviewsAndOpensReports)
{
    // Each panel the page opens returns the next path from answers, and what the page asked for is
    // kept in requests.
    auto panels = fakes::FakeFilePanels::install();
    CATStudioPage page(*window);
    page.show();
    // Decoding the default frame gives the sender, receiver, command and a frequency of 14074000
    // Hz.
    child<QPushButton>(page, "decode")->click();
    EXPECT_EQ(labelText(page, "frameResult"),
              QString::fromUtf8("To 0xE0 · From 0x01 · Command 0x03\n14074000 Hz (14.074000 MHz)"));

    const QString big = dir.filePath("big.txt");
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 500001 bytes, one past 500000, so the import is refused and the text typed beforehand stays.
    file.write(QByteArray(500'001, 'a'));
    file.close();
    auto* editor = child<QPlainTextEdit>(page, "transcriptText");
    QTest::keyClicks(editor, "pasted");
    panels->answers.push_back(big);
    page.openSavedCATReport();
    EXPECT_TRUE(waitUntil([&] {
        return labelText(page, "transcriptImportStatus") ==
               "Report exceeds the 500 KB limit. Existing text was kept.";
    }));
    EXPECT_EQ(editor->toPlainText(), "pasted");
    // The open panel is asked with a single name filter.
    EXPECT_EQ(panels->requests.back().request.nameFilters.size(), 1);

    // A saved attempt report reads back to its frames.
    ProbeAttempt attempt;
    attempt.startedAt = QDateTime::currentDateTimeUtc();
    attempt.model = "G90";
    // One sent and one received CI-V frame, on the report's second and third lines.
    attempt.report =
        "Started (UTC): now\nSent CI-V: FE FE 88 E0 1D 19 FD\nReceived CI-V: FE FE E0 88 1D 19 00 90 FD";
    const QString saved = dir.filePath(attempt.suggestedFilename());
    // The save is expected to return no error.
    ASSERT_EQ(attempt.save(saved), std::nullopt);
    panels->answers.push_back(saved);
    child<QPushButton>(page, "openReport")->click();
    // Opening loads the attempt's exported report into the editor. The result line then asks for a
    // new analysis instead of showing a stale one.
    ASSERT_TRUE(waitUntil([&] { return editor->toPlainText() == attempt.exportReport(); }));
    EXPECT_EQ(labelText(page, "transcriptResult"),
              "Trace changed. Select Analyze again; no radio port is opened.");
    child<QPushButton>(page, "analyze")->click();
    const QStringList lines = labelText(page, "transcriptResult").split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QString::fromUtf8("2 valid frames · 1 sent · 1 received"));
    EXPECT_TRUE(lines[2].startsWith(QString::fromUtf8("Line 3 · Received · FE FE E0 88 1D 19 00 90 FD · ")));

    child<QLineEdit>(page, "frequencyProposal")->clear();
    // 14.074 MHz becomes 14074000 Hz, and the preview shows the set-frequency frame for the G90
    // address.
    QTest::keyClicks(child<QLineEdit>(page, "frequencyProposal"), "14.074");
    child<QPushButton>(page, "preview")->click();
    EXPECT_EQ(labelText(page, "frequencyProposalResult"),
              QString::fromUtf8(
                  "OFFLINE PREVIEW ONLY · G90 · 14074000 Hz\nFE FE 88 E0 05 00 40 07 14 00 FD\nDo not "
                  "treat this frame as a verified tuning procedure for a physical radio."));
    // The loaded transcript holds only a sent 0x1D frame, so there is no sent 0x05 frame to check.
    child<QPushButton>(page, "check")->click();
    EXPECT_EQ(labelText(page, "tuneTraceResult"), "No sent 0x05 set-frequency frame was found.");
}

// Each press of a Studio button says its result on the button, which keeps the focus, also when the result
// is the same as the last press's (the result line then does not change, and tells nothing).
TEST_F(CATPages, EachStudioPressSaysItsResultOnItsButton)
{
    CATStudioPage page(*window);
    page.show();
    page.activateWindow();
    // The window must be active so key presses, focus and accessibility events behave as they
    // would for an operator.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    // Preview needs a proposed frequency to produce a non-empty result.
    QTest::keyClicks(child<QLineEdit>(page, "frequencyProposal"), "14.074");
    const struct {
        const char* button;
        const char* result;
    } presses[] = {{"decode", "frameResult"},
                   {"preview", "frequencyProposalResult"},
                   {"analyze", "transcriptResult"},
                   {"check", "tuneTraceResult"}};
    for (const auto& press : presses) {
        SCOPED_TRACE(press.button);
        auto* button = child<QPushButton>(page, press.button);
        button->setFocus();
        QCoreApplication::processEvents();
        // Events are recorded from here on, so only the two presses below are counted.
        test::AccessibleEvents events;
        // Two presses give the same result. The second press must still be announced, even though
        // the result label does not change.
        QTest::keyClick(button, Qt::Key_Space);
        QTest::keyClick(button, Qt::Key_Space);
        QStringList told = events.of(button, QAccessible::DescriptionChanged);
        // Empty description changes are dropped, so only announced texts are compared.
        told.removeAll(QString());
        const QString result = labelText(page, press.result);
        ASSERT_FALSE(result.isEmpty());
        // Each press must announce exactly the result text, once per press, and Space must not
        // move the focus off the button.
        EXPECT_EQ(told, (QStringList{result, result}));
        EXPECT_TRUE(button->hasFocus());
    }
}

TEST_F(CATPages, TelemetryShowsMissingReadingsByTheirSwitches)
{
    FakeWindow shell;
    TelemetryPage page(*window, shell);
    page.show();
    // The snapshot line stays hidden before any reading has been taken.
    EXPECT_TRUE(child<QLabel>(page, "snapshotLine")->isHidden());
    // Turning on S-meter reads changes that card from "Not requested" to "Unavailable", while the
    // TRX and voltage cards stay not requested.
    window->setReadSMeter(true);
    const auto texts = [&page](const char* card) {
        QStringList list;
        for (auto* label : page.findChild<QWidget*>(card)->findChildren<QLabel*>())
            list << label->text();
        return list;
    };
    EXPECT_TRUE(texts("trxCard").contains("Not requested"));
    EXPECT_TRUE(texts("trxCard").contains("Enable this read in CAT Connection"));
    EXPECT_TRUE(texts("sMeterCard").contains("Unavailable"));
    EXPECT_TRUE(texts("voltageCard").contains("Not requested"));
    EXPECT_EQ(labelText(page, "probeStatus"), "No identity probe has been run with these settings.");

    // Every button with this text is clicked, so the check also shows only one such button asks
    // for the Connection page.
    for (auto* button : page.findChildren<QPushButton*>()) {
        if (button->text() == "Open CAT Connection")
            button->click();
    }
    EXPECT_EQ(shell.shown, std::vector<AppPage>{AppPage::connection});
}

} // namespace
} // namespace velmo::test
