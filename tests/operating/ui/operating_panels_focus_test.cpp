// Where the keyboard focus goes in the hunt panel when a new decoded cycle changes its rows, and the order
// Tab and a screen reader walk the rows in, with the reply panel after it as on the page.
#include "common/focus_probe.h"
#include "common/qt_printers.h"
#include "operating/digital_operating_controller.h"
#include "operating/ui/hunt_panel.h"
#include "operating/ui/reply_panel.h"
#include "support/user_defaults.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

// Places a HuntPanel above a ReplyPanel in one host widget, both over the same controller. The
// host is sized large enough to show the rows.
class OperatingPanelsFocus : public ::testing::Test
{
  protected:
    OperatingPanelsFocus() : defaults(dir.filePath("defaults.ini")), operating(shell, defaults, links())
    {
        auto* layout = new QVBoxLayout(&host);
        hunt = new HuntPanel(operating);
        layout->addWidget(hunt);
        reply = new ReplyPanel(operating);
        layout->addWidget(reply);
        // The reply panel redraws on each controller change, while the hunt panel is redrawn
        // explicitly by hear.
        QObject::connect(&operating, &DigitalOperatingController::changed, reply, &ReplyPanel::refresh);
        host.resize(1000, 1400);
    }

    DigitalOperatingLinks links()
    {
        DigitalOperatingLinks l;
        // Each read returns a source with live capture on, pointing at the fixture's history.
        // Clearing or extending the history therefore shows on the next refresh.
        l.receiveSource = [this] {
            OperatingReceiveSource source;
            source.liveCycleCapture = true;
            source.liveCycleHistory = &history;
            return source;
        };
        return l;
    }

    // A live cycle with these messages arrives; the panel redraws as the page does on the change.
    void hear(const QStringList& texts)
    {
        LiveDigitalDecodedCycle cycle;
        // Cycles start 15 s apart. Each message is timed 0.5 s into its cycle, at 450, 500, ...
        // Hz.
        cycle.startedAt = 1'800'000'000.0 + 15.0 * static_cast<double>(history.size());
        double hz = 400;
        for (const QString& text : texts)
            cycle.messages.push_back({static_cast<std::int64_t>(cycle.messages.size()),
                                      cycle.startedAt + 0.5,
                                      hz += 50,
                                      text,
                                      {}});
        history.push_back(cycle);
        hunt->refresh();
    }

    // Finds the visible select button for a call by its accessible name. The trailing comma keeps
    // Q1ABC from matching a longer call that starts with it. Returns null when no row is shown.
    QWidget* selectTarget(const QString& call)
    {
        for (QPushButton* button : hunt->findChildren<QPushButton*>("selectTargetButton"))
            if (button->isVisibleTo(hunt) &&
                button->accessibleName().startsWith("Select DX hunt target " + call + ","))
                return button;
        return nullptr;
    }

    QTemporaryDir dir;
    UserDefaults defaults;
    ShellState shell;
    std::vector<LiveDigitalDecodedCycle> history;
    DigitalOperatingController operating;
    QWidget host;
    HuntPanel* hunt;
    ReplyPanel* reply;
};

TEST_F(OperatingPanelsFocus, ANewCycleLeavesSelectTargetWithItsStationOrOnTheListSentence)
{
    struct Case {
        const char* what;
        QStringList next;         // the new cycle's messages
        const char* expectedCall; // null: the sentence over the list
    };
    const std::vector<Case> cases{
        {"the station is heard again: its row's button", {"CQ Q1ABC FN42", "CQ Q2DEF FN20"}, "Q1ABC"},
        {"the station is heard again, ranked below another: its row's button",
         {"CQ Q2DEF FN20", "CQ Q3GHI FN31"},
         "Q1ABC"},
        {"the station left the list: the sentence over the list", {}, nullptr},
    };
    // Each case starts from a fresh history holding Q1ABC and Q2DEF, with focus on Q1ABC's button.
    // If the new cycle still has Q1ABC, even ranked lower, the focus follows its button. Otherwise
    // it falls back to the count sentence.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        history.clear();
        hear({"CQ Q1ABC FN42", "CQ Q2DEF FN20"});
        QWidget* start = selectTarget("Q1ABC");
        ASSERT_NE(start, nullptr);
        const test::FocusOutcome outcome = test::focusAfter(&host, start, [&] {
            // Clearing the history before an empty cycle leaves no station at all in the list.
            if (c.expectedCall == nullptr)
                history.clear();
            hear(c.next);
        });
        QWidget* expected =
            c.expectedCall ? selectTarget(c.expectedCall) : hunt->findChild<QLabel*>("huntCountSentence");
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(outcome.focused, expected) << "focus on " << outcome.focusedName.toStdString();
    }
}

// The sentence the focus falls back to shows that it holds the focus, without moving anything.
TEST_F(OperatingPanelsFocus, TheListSentenceShowsTheFocus)
{
    hear({"CQ Q1ABC FN42"});
    EXPECT_TRUE(test::showsFocus(hunt->findChild<QLabel*>("huntCountSentence")));
}

TEST_F(OperatingPanelsFocus, TabAndTheReadingOrderReachTheRowsWhereTheyAreShown)
{
    // Two cycles give three stations: Q1ABC, Q2DEF and Q3GHI.
    hear({"CQ Q1ABC FN42", "CQ Q2DEF FN20"});
    hear({"CQ Q1ABC FN42", "CQ Q3GHI FN31"});
    ASSERT_TRUE(test::activate(&host));
    QStringList rows;
    // Only visible buttons are counted, since the panel may hold hidden ones.
    for (QPushButton* button : hunt->findChildren<QPushButton*>("selectTargetButton"))
        if (button->isVisible())
            rows << button->accessibleName();
    ASSERT_EQ(rows.size(), 3);
    // Tab from the dial field must walk the three rows in their shown order, then reach the reply
    // panel's callsign field. The screen-reader order must match it after the dial field's name.
    const QStringList tabs = test::tabOrder(&host, hunt->findChild<QLineEdit*>("huntDialMHz"));
    ASSERT_GE(tabs.size(), 4);
    EXPECT_EQ(tabs.mid(0, 4), rows + QStringList{"Your callsign"});
    const QStringList read = test::accessibleOrder(&host);
    const qsizetype dial = read.indexOf("Operator-entered dial MHz (optional)");
    ASSERT_GE(dial, 0);
    EXPECT_EQ(read.mid(dial + 1, 4), rows + QStringList{"Your callsign"});
}

TEST_F(OperatingPanelsFocus, AReplyButtonThatGoesHandsTheFocusToItsCounterpart)
{
    struct Case {
        const char* what;
        std::function<void(DigitalOperatingController&)> before; // from a draft for Q1ABC, focus released
        const char* start;                                       // pressed by Space
        const char* expected;
    };
    // Each start button disappears once pressed. Focus must move to the button that takes its
    // place, not be lost.
    const std::vector<Case> cases{
        {"Focus on: Release focus", {}, "focusButton", "releaseFocusButton"},
        {"Release focus: Focus on", [](DigitalOperatingController& o) { o.focusOn("Q1ABC"); },
         "releaseFocusButton", "focusButton"},
        {"Release focus of another station: Focus on the selected message's",
         [](DigitalOperatingController& o) { o.focusOn("Q2DEF"); }, "releaseLockedButton", "focusButton"},
        {"the third send mark: Release focus",
         [](DigitalOperatingController& o) {
             // After two marks the third press reaches the count of 3, so the mark button goes and
             // the release button takes the focus.
             o.selectDigitalReply("CQ Q1ABC FN42");
             o.markDraftSent();
             o.markDraftSent();
         },
         "markSentButton", "releaseFocusButton"},
    };
    // An own call and grid are needed for the reply panel to hold a draft and show its buttons.
    defaults.setString("digitalOwnCall", "Q9XYZ");
    defaults.setString("digitalOwnGrid", "FN31");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a draft for Q1ABC with focus released, so earlier cases leave no
        // lock or send count behind.
        operating.selectDigitalReply("CQ Q1ABC FN42");
        operating.releaseFocus();
        if (c.before)
            c.before(operating);
        auto* start = reply->findChild<QPushButton*>(c.start);
        // Space presses only a shown, enabled button, so this is checked first.
        ASSERT_TRUE(start != nullptr && start->isVisibleTo(reply) && start->isEnabled());
        const test::FocusOutcome outcome =
            test::focusAfter(&host, start, [] { test::pressOnFocus(Qt::Key_Space); });
        EXPECT_EQ(outcome.focused, reply->findChild<QPushButton*>(c.expected))
            << "focus on " << outcome.focusedName.toStdString();
    }
}

} // namespace
} // namespace velmo
