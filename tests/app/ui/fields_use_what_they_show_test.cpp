// Every text field keeps and uses the text it shows, however that text was changed: keys, or what a voice
// control or screen reader asks of the accessibility interface (EditableText: replace, insert, delete).
#include "app/ui/main_window.h"
#include "cat/report/probe_diagnostic.h"
#include "maintenance/screen/radio_screen_window.h"
#include "support/window_settings.h"

#include "common/accessible_editing.h"
#include "common/qt_printers.h"
#include "common/wait_until.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::test;

namespace
{

// Fixture that builds one MainWindow over settings kept in a temporary directory, so each test
// starts from its own empty file; its helpers show a page, press a button or save a preset and
// read back what was used.
class FieldTextWindow : public ::testing::Test
{
  public:
    // The window is made here rather than as a member, so `defaults` is complete before MainWindow
    // reads it.
    void SetUp() override
    {
        window = std::make_unique<MainWindow>(defaults);
        window->show();
    }

    WindowModel& model() { return window->model(); }

    // Shows the page and runs one turn of events so its widgets exist; gives null when no page is
    // current or no line edit has that object name, so callers must check.
    QLineEdit* field(AppPage page, const char* name)
    {
        window->showPage(page);
        QApplication::processEvents();
        return window->currentPage() ? window->currentPage()->findChild<QLineEdit*>(name) : nullptr;
    }

    // ASSERT_NE in a void helper only ends this helper, not the test; the event turn after the
    // click lets work the click queued run before the caller reads the model.
    void press(const char* name)
    {
        auto* button = window->currentPage()->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
        QApplication::processEvents();
    }

    // Types the preset's other field over what it shows (none: leaves it) and saves: the preset saved is
    // what Save preset used.
    QString savedPreset(const char* other, const QString& otherText, bool hertz)
    {
        // Only a null QString leaves the other field as it is; tests pass `{}` for that, while any
        // other text replaces the field's whole content.
        if (!otherText.isNull()) {
            auto* field = window->currentPage()->findChild<QLineEdit*>(other);
            // Ctrl+A first selects the whole text, so the typed text replaces it rather than being
            // added to it.
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, otherText);
        }
        press("savePreset");
        QApplication::processEvents();
        // Saving may finish after the click returns, so the store is read only once `saving()` is
        // false; the extra event turns let the page take in the result.
        EXPECT_TRUE(test::waitUntil([&] { return !model().presetActions.saving(); }));
        QApplication::processEvents();
        const QList<FrequencyPreset> presets = model().presetStore.load(model().selectedRadioModel());
        // When nothing was stored, the preset status text goes into the returned string, so a
        // failing comparison shows why the save was refused.
        if (presets.isEmpty())
            return QStringLiteral("<not saved: ") + model().station.presetStatus.text + u'>';
        // With `hertz` true the newest preset's frequency is given in decimal hertz: for example,
        // 7.4 typed as MHz is expected back as "7400000".
        return hertz ? QString::number(presets.last().hertz) : presets.last().name;
    }

  protected:
    // Members are built in the order they are declared, so `dir` exists before `defaults` takes a
    // file path inside it.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.ini")};
    std::unique_ptr<MainWindow> window;
};

// A field, the text typed into it first, the text then set over the accessibility interface, and how to
// read what the page then used (its model, or the outcome of the field's action).
struct FieldCase {
    // Used as the gtest name suffix by the instantiation below and by PrintTo, so it must hold
    // only letters, digits or underscores.
    const char* name;
    AppPage page;
    const char* field;
    // An empty value skips typing, so the replace then acts on a field that was never typed into.
    QString typed;
    QString set;
    // Reads the value the program used after the replace; some entries act first (saving a preset,
    // pressing Decode) so the action's result is checked rather than the field's own text.
    std::function<QString(FieldTextWindow&)> used;
    // The value used, where it is not the text itself (a saved preset's hertz).
    QString expected = {};
    // Done before the page is shown: what makes the field offered.
    std::function<void(WindowModel&)> prepare = {};
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const FieldCase& c, std::ostream* out)
{
    *out << c.name;
}

// A finished probe whose PTT observation was recorded: its note field is offered.
void recordObservedAttempt(WindowModel& m)
{
    // Records one attempt with no reply and then marks it as having stayed in receive; the
    // Connection page offers the note field only for such an attempt.
    ProbeReportInput input;
    input.startedAt = QDateTime::currentDateTimeUtc();
    input.selectedModel = m.selectedRadioModel();
    input.port = QStringLiteral("/dev/ttyUSB0");
    input.outcome = QStringLiteral("No reply");
    m.cat.reports.recordAttempt(input, {}, std::nullopt);
    // `front()` is taken right after the attempt is recorded, so the history holds at least that
    // one entry.
    m.cat.setPTTObservation(m.cat.state().attemptHistory.attempts().front().id,
                            OperatorPTTObservation::stayedReceive);
}

// Gives a marker text instead of touching an empty history, so a case whose attempt was never
// recorded fails with a readable value.
QString observationNote(FieldTextWindow& t)
{
    const auto& attempts = t.model().cat.state().attemptHistory.attempts();
    return attempts.empty() ? QStringLiteral("<no attempt>") : attempts.front().observationNote;
}

// Each case whose `expected` is left null compares the used value with `set`; the cases typed ""
// test a replace over a field that is still empty.
const std::vector<FieldCase> cases{
    {"StationPresetName", AppPage::station, "presetName", "Typed", "SetText40",
     [](FieldTextWindow& t) { return t.savedPreset("presetMHz", "7.074", false); }},
    {"StationPresetMHz", AppPage::station, "presetMHz", "7.3", "7.4",
     [](FieldTextWindow& t) { return t.savedPreset("presetName", "Forty", true); }, "7400000"},
    {"StationPresetMHzInAnEmptyField", AppPage::station, "presetMHz", "", "14.2",
     [](FieldTextWindow& t) { return t.savedPreset("presetName", "Twenty", true); }, "14200000"},
    {"DXClusterHost", AppPage::dx, "dxHost", "cluster.example", "127.0.0.1",
     [](FieldTextWindow& t) { return t.model().dxCluster.dxHost; }},
    {"DXClusterPort", AppPage::dx, "dxPort", "", "7301",
     [](FieldTextWindow& t) { return t.model().dxCluster.dxPort; }},
    {"DXClusterCallsign", AppPage::dx, "dxCall", "N0CALL", "Q4TST",
     [](FieldTextWindow& t) { return t.model().dxCluster.dxCall; }},
    {"LogbookSearch", AppPage::logbook, "logbookSearch", "K1", "DL2ABC",
     [](FieldTextWindow& t) { return t.model().logbook.state.logbookSearchText; }},
    {"LogbookFromMHz", AppPage::logbook, "minimumMHz", "7", "14",
     [](FieldTextWindow& t) { return t.model().logbook.state.logbookMinimumMHz; }},
    {"LogbookThroughMHz", AppPage::logbook, "maximumMHz", "", "14.35",
     [](FieldTextWindow& t) { return t.model().logbook.state.logbookMaximumMHz; }},
    {"CATConnectionAddress", AppPage::connection, "address", "70", "A4",
     [](FieldTextWindow& t) { return t.model().cat.state().connectionSettings.addressHex; }},
    {"CATConnectionPrintedModel", AppPage::connection, "printedModel", "", "G90 front panel",
     [](FieldTextWindow& t) { return t.model().cat.state().operatorRadioNotes.printedModel; }},
    {"CATConnectionFirmware", AppPage::connection, "firmwareShown", "1.7", "1.8",
     [](FieldTextWindow& t) { return t.model().cat.state().operatorRadioNotes.firmwareShown; }},
    {"CATConnectionCable", AppPage::connection, "cableDescription", "", "Digirig",
     [](FieldTextWindow& t) { return t.model().cat.state().operatorRadioNotes.cableDescription; }},
    {"CATConnectionObservationNote",
     AppPage::connection,
     "observationNote",
     "Relay",
     "Relay clicked once",
     observationNote,
     {},
     recordObservedAttempt},
    {"CATStudioFrame", AppPage::cat, "frameHex", "FE", "FE FE 70 E0 03 FD",
     [](FieldTextWindow& t) {
         // Decode runs before the frame is read, so the check covers the text Decode used, not
         // only the text the field stored.
         t.press("decode");
         return t.model().cat.state().studio.frameHex;
     }},
    {"CATStudioFrequency", AppPage::cat, "frequencyProposal", "7", "14.074",
     [](FieldTextWindow& t) { return t.model().cat.state().studio.frequencyProposalMHz; }},
    {"RadioScreenAddress", AppPage::radioScreen, "radioScreenIPv4", "", "192.0.2.7",
     [](FieldTextWindow& t) { return RadioScreenSettings::ipv4(t.model().defaults()); }},
    {"NetworkCheckAddress", AppPage::network, "networkAddress", "192.0.2.1", "192.0.2.9",
     [](FieldTextWindow& t) { return t.model().networkCheck.state().networkAddress; }},
    {"ClockCheckServer", AppPage::digital, "timeServerField", "", "192.0.2.123",
     [](FieldTextWindow& t) { return t.model().clockCheck.state.timeServerIPv4; }},
    {"ReplyOwnCall", AppPage::digital, "ownCallField", "K1", "Q4TST",
     [](FieldTextWindow& t) { return t.model().operating.digitalOwnCall(); }},
    {"ReplyOwnGrid", AppPage::digital, "ownGridField", "", "JO62",
     [](FieldTextWindow& t) { return t.model().operating.digitalOwnGrid(); }},
    {"ReplyReport", AppPage::digital, "reportField", "-1", "-12",
     [](FieldTextWindow& t) { return t.model().operating.digitalReport; }},
    {"HuntPrefixes", AppPage::digital, "huntPreferredPrefixes", "DL", "JA, VK",
     [](FieldTextWindow& t) { return t.model().operating.hunt.huntPreferredPrefixes; }},
    {"HuntDialMHz", AppPage::digital, "huntDialMHz", "", "14.074",
     [](FieldTextWindow& t) { return t.model().operating.hunt.huntDialMHz; }},
    {"FT8SegmentStart", AppPage::digital, "ft8SearchSegment", "1", "2.5",
     [](FieldTextWindow& t) { return t.model().recording.state.ft8.search.segmentText; }},
    {"FT8CandidateStart", AppPage::digital, "ft8CandidateStart", "", "0.5",
     [](FieldTextWindow& t) { return t.model().recording.state.ft8.check.startText; }},
    {"FT8BaseTone", AppPage::digital, "ft8BaseFrequency", "10", "1500",
     [](FieldTextWindow& t) { return t.model().recording.state.ft8.check.baseText; }},
    {"FT4SegmentStart", AppPage::digital, "ft4SearchSegment", "", "3",
     [](FieldTextWindow& t) { return t.model().recording.state.ft4.search.segmentText; }},
    {"FT4CandidateStart", AppPage::digital, "ft4CandidateStart", "", "0.25",
     [](FieldTextWindow& t) { return t.model().recording.state.ft4.check.startText; }},
    {"FT4BaseTone", AppPage::digital, "ft4BaseFrequency", "", "900",
     [](FieldTextWindow& t) { return t.model().recording.state.ft4.check.baseText; }},
};

// Joins the fixture with the case parameter, so every entry of `cases` runs in a fresh window.
class EveryField : public FieldTextWindow, public ::testing::WithParamInterface<FieldCase>
{
};

TEST_P(EveryField, UsesTheTextItShowsWhenSetOverTheAccessibilityInterface)
{
    const FieldCase& c = GetParam();
    // `prepare` runs before `field` shows the page, because a page shows some fields only when the
    // model already holds what they belong to.
    if (c.prepare)
        c.prepare(model());
    QLineEdit* edit = field(c.page, c.field);
    ASSERT_NE(edit, nullptr) << c.field;
    if (!c.typed.isEmpty())
        QTest::keyClicks(edit, c.typed);
    // The replace goes through the accessibility EditableText interface, as a screen reader or
    // voice control would send it, over text typed by keys.
    replaceOverAccessibility(edit, c.set);
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), c.set);
    // A null `expected` means the used value must equal `set`; for example, StationPresetMHz
    // replaces "7.3" with "7.4", saves with the name "Forty", and expects "7400000".
    EXPECT_EQ(c.used(*this), c.expected.isNull() ? c.set : c.expected);
}

// A name the preset rule refuses stays as shown, to be mended; a tab put into it becomes the space the line
// shows, and the name saved is the one shown.
TEST_F(FieldTextWindow, APresetNameIsRefusedOrSavedAsShown)
{
    QLineEdit* name = field(AppPage::station, "presetName");
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name, "Forty");
    // Inserted at position 2 over the accessibility interface; the check below expects the field
    // to drop it and keep "Forty".
    insertOverAccessibility(name, 2, QStringLiteral("\uFFFE"));
    EXPECT_EQ(name->text(), "Forty") << "a character no file can carry is left out as a control is";
    // The model must follow the text shown, not the text that was asked for.
    EXPECT_EQ(model().station.newPresetName, name->text());

    // The tab is expected to become a space in both the field and the model, and the saved preset
    // must carry that same text.
    replaceOverAccessibility(name, QStringLiteral("Fo\trty"));
    EXPECT_EQ(name->text(), "Fo rty");
    EXPECT_EQ(model().station.newPresetName, "Fo rty");
    EXPECT_EQ(savedPreset("presetMHz", {}, false), "Fo rty");
}

// Connect uses the host, port and callsign shown: the node on this machine is asked for that callsign.
TEST_F(FieldTextWindow, DXClusterConnectsWithTheFieldsShown)
{
    // No port is given, so the server takes any free local port, which the test reads back through
    // `serverPort()`.
    QTcpServer node;
    ASSERT_TRUE(node.listen(QHostAddress::LocalHost));
    QByteArray received;
    // The node is the context object, so this handler is dropped together with the server at the
    // end of the test.
    QObject::connect(&node, &QTcpServer::newConnection, &node, [&] {
        QTcpSocket* peer = node.nextPendingConnection();
        // The peer socket is captured by value and used as the handler's context; every read adds
        // to `received`, so split TCP chunks are joined.
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [&, peer] { received += peer->readAll(); });
        peer->write("Welcome\r\nlogin: ");
    });
    QLineEdit* host = field(AppPage::dx, "dxHost");
    ASSERT_NE(host, nullptr);
    QTest::keyClicks(host, "cluster.example");
    replaceOverAccessibility(host, "127.0.0.1");
    replaceOverAccessibility(window->currentPage()->findChild<QLineEdit*>("dxPort"),
                             QString::number(node.serverPort()));
    replaceOverAccessibility(window->currentPage()->findChild<QLineEdit*>("dxCall"), "Q4TST");
    press("connectButton");
    // Waits for a full line, then compares the exact bytes, so leftover text typed before the
    // replace would show up as a mismatch.
    EXPECT_TRUE(test::waitUntil([&] { return received.contains("\n"); }));
    EXPECT_EQ(received, "Q4TST\r\n");
    // Disconnects before the local server and buffer go out of scope at the end of the test.
    press("disconnectButton");
}

// Start connects to the stored address: set by another window, it is the one the field shows.
TEST_F(FieldTextWindow, TheRadioScreenAddressShowsTheStoredOne)
{
    QLineEdit* address = field(AppPage::radioScreen, "radioScreenIPv4");
    ASSERT_NE(address, nullptr);
    // A second UserDefaults on the same file stands for another window; `setString` gives an error
    // value only on failure, hence ASSERT_FALSE on `has_value()`.
    UserDefaults otherWindow(defaults.filePath());
    ASSERT_FALSE(otherWindow.setString(RadioScreenSettings::ipv4Key, "192.0.2.50").has_value());
    // The field takes up the stored value on a later turn, so the test polls instead of checking
    // at once.
    EXPECT_TRUE(test::waitUntil([&] { return address->text() == "192.0.2.50"; }))
        << address->text().toStdString();
    EXPECT_EQ(RadioScreenSettings::ipv4(defaults), address->text());
}

// A call another window stored is shown in the reply panel and is no change of this window's operator:
// the next write this window makes carries only what was typed here.
TEST_F(FieldTextWindow, AStoredValueThePageShowsStartsNoWrite)
{
    QLineEdit* ownCall = field(AppPage::digital, "ownCallField");
    QLineEdit* ownGrid = window->currentPage()->findChild<QLineEdit*>("ownGridField");
    ASSERT_TRUE(ownCall && ownGrid);
    UserDefaults otherWindow(defaults.filePath());
    ASSERT_FALSE(otherWindow.setString(WindowSettings::digitalOwnCallKey, "Q4TST").has_value());
    // The stored call must show up in the field before typing starts, so any write it would cause
    // falls inside the window watched below.
    ASSERT_TRUE(test::waitUntil([&] { return ownCall->text() == "Q4TST"; })) << ownCall->text().toStdString();

    QStringList written;
    // `pendingWriteEnded` gives the keys each write carried; with `ownGrid` as context the handler
    // ends with the page's field.
    QObject::connect(&defaults, &UserDefaults::pendingWriteEnded, ownGrid,
                     [&](const QStringList& names) { written << names; });
    QTest::keyClicks(ownGrid, "JO62");
    ASSERT_TRUE(test::waitUntil([&] { return !written.isEmpty(); }));
    // Only the grid key may be written: a write that also carried the call shown from the other
    // window would list its key too.
    EXPECT_EQ(written, QStringList{WindowSettings::digitalOwnGridKey});
    EXPECT_EQ(otherWindow.string(WindowSettings::digitalOwnCallKey), "Q4TST");
}

// Each case becomes its own test, named by its `name` field.
INSTANTIATE_TEST_SUITE_P(Fields, EveryField, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<FieldCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
