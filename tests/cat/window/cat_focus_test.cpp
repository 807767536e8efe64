// Where the keyboard focus goes on the CAT Connection page while a probe runs and after it, and the order
// Tab and a screen reader take through "Recent CAT attempts", which is drawn newest first.
#include "cat/ui/cat_connection_page.h"
#include "cat_window_fixture.h"
#include "common/accessible_events.h"
#include "common/fake_file_panels.h"
#include "common/focus_moves.h"
#include "common/focus_probe.h"
#include "common/press_while_panel_asks.h"
#include "common/qt_printers.h"
#include "support/ui/focus_in_view.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QToolButton>

namespace velmo::test
{
namespace
{

QWidget* attemptRow(QWidget* widget)
{
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget())
        if (w->objectName().startsWith(QLatin1String("attempt-")))
            return w;
    return nullptr;
}

class CATFocus : public CATWindowFixture
{
  public:
    void SetUp() override
    {
        CATWindowFixture::SetUp();
        keepFocusInView(); // as the application's start-up does
        startRadio();
        prepareProbe();
        scroll.setWidgetResizable(true);
        scroll.resize(1000, 900);
        page = new CATConnectionPage(*window);
        scroll.setWidget(page);
        ASSERT_TRUE(activate(&scroll));
    }
    // Attempt rows are named by the order the attempts were made: "expand of attempt 1" is the oldest.
    QString describe(QWidget* widget) const
    {
        if (widget == nullptr)
            return QStringLiteral("<nothing>");
        if (QWidget* row = attemptRow(widget)) {
            const auto& attempts = window->state().attemptHistory.attempts();
            for (std::size_t i = 0; i < attempts.size(); ++i)
                if (row->objectName() == "attempt-" + attempts[i].id.toString(QUuid::WithoutBraces))
                    return widget->objectName() + QStringLiteral(" of attempt %1").arg(attempts.size() - i);
        }
        return spokenName(widget);
    }
    QWidget* control(const QString& description) const
    {
        return test::describedControl(
            page, [this](QWidget* widget) { return describe(widget); }, description);
    }
    void probe(bool includeStatus)
    {
        window->runProbe(*RadioProbeProfile::forModel(window->state().selectedRadioModel), includeStatus);
        ASSERT_TRUE(waitForDelivery());
    }
    // The radio stays silent to the identity query, so a probe runs for its whole response wait.
    void slowRadio()
    {
        radio->setReply({0x1D, 0x19}, CIVRadioSimulator::Reply::silent);
        window->connection.setResponseTimeout(2);
        ASSERT_TRUE(writesEnded());
        window->setCableConfirmed(true);
    }

    std::shared_ptr<fakes::FakeFilePanels> panels = fakes::FakeFilePanels::install();
    QScrollArea scroll;
    CATConnectionPage* page = nullptr;
};

struct ProbeCase {
    const char* name;
    std::function<void(CATFocus&)> prepare; // may be empty
    const char* start;
    std::vector<Qt::Key> keys;
    const char* whileRunning;                 // where the focus is while the probe runs; empty: no probe
    std::function<void(CATFocus&)> meanwhile; // done while the probe runs; may be empty
    const char* expected;                     // where the focus is at the end
    QStringList arrivals; // every control the focus reaches on the way, in order: once per move, no burst
};

void PrintTo(const ProbeCase& c, std::ostream* os)
{
    *os << c.name;
}

class CATFocusAfterKeys : public CATFocus, public ::testing::WithParamInterface<ProbeCase>
{
};

const ProbeCase probeCases[] = {
    {"IdentifyRadio",
     [](CATFocus& f) { f.slowRadio(); },
     "Identify radio",
     {Qt::Key_Space},
     "Stop current read",
     {},
     "Identify radio",
     {"Stop current read", "Identify radio"}},
    {"ReadRadioStatus",
     [](CATFocus& f) { f.slowRadio(); },
     "Read radio status",
     {Qt::Key_Space},
     "Stop current read",
     {},
     "Read radio status",
     {"Stop current read", "Read radio status"}},
    {"StopCurrentRead",
     [](CATFocus& f) { f.slowRadio(); },
     "Identify radio",
     {Qt::Key_Space, Qt::Key_Space},
     "Stop current read",
     {},
     "Identify radio",
     {"Stop current read", "Identify radio"}},
    {"ProbeEndsWithTheButtonsOff",
     [](CATFocus& f) { f.slowRadio(); },
     "Identify radio",
     {Qt::Key_Space},
     "Stop current read",
     [](CATFocus& f) { f.listPorts({}); },
     "Check radio connection",
     {"Stop current read", "Check radio connection"}},
    {"ClearHistory",
     [](CATFocus& f) { f.probe(false); },
     "Clear history",
     {Qt::Key_Space},
     "",
     {},
     "Check radio connection",
     {"Check radio connection"}},
    {"ANewAttemptKeepsTheChosenRow",
     [](CATFocus& f) {
         f.probe(false);
         f.probe(true);
     },
     "expand of attempt 1",
     {},
     "",
     [](CATFocus& f) { f.probe(false); },
     "expand of attempt 1",
     {}},
};

TEST_P(CATFocusAfterKeys, LandsOnTheControlTheOperatorChose)
{
    const ProbeCase& c = GetParam();
    if (c.prepare)
        c.prepare(*this);
    QWidget* start = control(QString::fromLatin1(c.start));
    ASSERT_NE(start, nullptr);
    const bool probes = *c.whileRunning != '\0';
    // Watched from before the keys: a stopped probe may end as soon as events are processed.
    QSignalSpy delivered(window.get(), &CATWindowController::probeDelivered);
    AccessibleEvents told;
    FocusMoves moves;
    const FocusOutcome outcome = focusAfter(page, start, [&] {
        moves.clear();
        for (std::size_t k = 0; k < c.keys.size(); ++k) {
            pressOnFocus(c.keys[k]);
            if (probes && k == 0) {
                // Checked before any event is processed, so the probe has not ended yet however fast it
                // stops: the focus waits on the pressed button, as a probe may end within a blink, and
                // goes to Stop when it still runs a moment later.
                ASSERT_TRUE(window->state().probeInProgress);
                EXPECT_EQ(describe(QApplication::focusWidget()), QString::fromLatin1(c.start));
                ASSERT_TRUE(waitUntil([&] {
                    return describe(QApplication::focusWidget()) == QString::fromLatin1(c.whileRunning);
                }));
            }
        }
        if (c.meanwhile)
            c.meanwhile(*this);
        if (probes) {
            ASSERT_TRUE(waitUntil([&] { return delivered.count() > 0; }));
        }
    });
    EXPECT_EQ(describe(outcome.focused), QString::fromLatin1(c.expected));
    EXPECT_EQ(moves.arrivals, c.arrivals);
    // Each control the focus arrives on is placed, inside its card and the view, when the move is told:
    // after a probe as at rest.
    for (const ToldEvent& event : told.told()) {
        if (event.type == QAccessible::Focus && event.object != nullptr) {
            EXPECT_TRUE(event.inView) << describe(qobject_cast<QWidget*>(event.object.data())).toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, CATFocusAfterKeys, ::testing::ValuesIn(probeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The headings the focus falls back to show that they hold it, without moving anything.
TEST_F(CATFocus, TheHeadingsTheFocusFallsBackToShowIt)
{
    probe(false);
    for (const char* heading : {"Check radio connection", "Recent CAT attempts"}) {
        SCOPED_TRACE(heading);
        QWidget* widget = control(heading);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(showsFocus(widget));
    }
}

// Save report… of an attempt and Save all reports…, pressed again while their panel asks: no second panel,
// and the press told on its button that the save is still under way.
TEST_F(CATFocus, ASavePressedAgainWhileItsPanelAsksIsToldSo)
{
    probe(false);
    for (int turn = 0; turn < 5; ++turn) // lays the row out
        QCoreApplication::processEvents();
    control(QStringLiteral("expand of attempt 1"))->setFocus();
    pressOnFocus(Qt::Key_Space);
    const struct {
        const char* button;
        const char* stillUnderWay;
    } cases[] = {
        {"saveReport", "The save of the report is still under way."},
        {"saveAllReports", "The save of all reports is still under way."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        test::expectSecondPressToldWhilePanelAsks(*panels, page->findChild<QPushButton*>(c.button),
                                                  QString::fromUtf8(c.stillUnderWay),
                                                  [&] { return !QueuedAction::inFlight(&window->reports); });
    }
}

// Three attempts, the middle one open: Tab and the reading order walk the page as it stands on screen,
// newest attempt first, and every control Tab reaches has a name to speak.
TEST_F(CATFocus, TabAndReadingFollowTheScreenThroughTheAttempts)
{
    probe(false);
    probe(true);
    window->selectModel(QStringLiteral("G106"));
    prepareProbe();
    probe(false);
    control(QStringLiteral("expand of attempt 2"))->setFocus();
    pressOnFocus(Qt::Key_Space);
    for (int turn = 0; turn < 5; ++turn) // lays the rows out
        QCoreApplication::processEvents();

    const QStringList onScreen = screenOrder(page);
    EXPECT_FALSE(onScreen.contains(QString())) << onScreen.join(u'|').toStdString();
    QWidget* first = nullptr;
    for (QWidget* widget : page->findChildren<QWidget*>())
        if (first == nullptr && reachableByTab(widget) && spokenName(widget) == onScreen.first())
            first = widget;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(tabOrder(page, first), onScreen.mid(1));
    const auto shownFocusable = [](QWidget* widget) {
        return (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->focusProxy() == nullptr;
    };
    EXPECT_EQ(accessibleOrder(page, shownFocusable), screenOrder(page, shownFocusable));
    const QStringList arrows = screenOrder(page, [](QWidget* w) { return w->objectName() == "expand"; });
    ASSERT_EQ(arrows.size(), 3);
    EXPECT_TRUE(arrows[0].startsWith(QStringLiteral("Identify radio \u00B7 G106 \u00B7 ")))
        << arrows[0].toStdString();
    EXPECT_TRUE(arrows[1].startsWith(QStringLiteral("Read radio status \u00B7 G90 \u00B7 ")))
        << arrows[1].toStdString();
    EXPECT_TRUE(arrows[2].startsWith(QStringLiteral("Identify radio \u00B7 G90 \u00B7 ")))
        << arrows[2].toStdString();
}

} // namespace
} // namespace velmo::test
