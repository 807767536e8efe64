// The control the focus lands on says the outcome while the focus stays, and its own description again
// once the focus has arrived elsewhere: not while another window has it for a while, and not over an
// outcome given meanwhile.
#include "support/outcomes_while_away.h"
#include "support/ui/outcome_on_arrival.h"
#include "support/ui/outcome_on_press.h"
#include "support/ui/told_once_per_turn.h"

#include "common/accessible_events.h"
#include "common/focus_probe.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

class OutcomeOnArrival : public ::testing::Test
{
  public:
    void SetUp() override
    {
        auto* column = new QVBoxLayout(&window);
        landing = new QPushButton(QStringLiteral("Edit"));
        landing->setAccessibleDescription(QStringLiteral("own description"));
        next = new QPushButton(QStringLiteral("Remove"));
        column->addWidget(landing);
        column->addWidget(next);
        ASSERT_TRUE(test::activate(&window));
        sayOutcomeOnArrival(landing, QStringLiteral("Saved."));
        landing->setFocus(Qt::OtherFocusReason);
    }
    void leave()
    {
        next->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }

    QWidget window;
    QPushButton* landing = nullptr;
    QPushButton* next = nullptr;
};

TEST_F(OutcomeOnArrival, GoesWhenTheFocusHasArrivedElsewhere)
{
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("Saved."));
    next->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("Saved."))
        << "changed before the focus arrived";
    QCoreApplication::processEvents();
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("own description"));
    landing->setFocus(Qt::BacktabFocusReason);
    leave();
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("own description"));
}

TEST_F(OutcomeOnArrival, StaysWhileADialogHasTheFocus)
{
    QDialog dialog(&window);
    ASSERT_TRUE(test::activate(&dialog));
    dialog.close();
    ASSERT_TRUE(test::activate(&window));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), landing);
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("Saved."));
}

TEST_F(OutcomeOnArrival, AnOutcomeGivenBeforeTheOldOneWentStays)
{
    next->setFocus(Qt::TabFocusReason);
    sayOutcomeOnArrival(landing, QStringLiteral("Cancelled."));
    landing->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("Cancelled."));
    leave();
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("own description"));
}

// A press again makes the last outcome stale without a word: the new outcome replaces it in one event, the
// same sentence too; a panel the press opened and that was cancelled gives the focus back to the button's own
// description, in place before the focus arrives.
TEST_F(OutcomeOnArrival, APressAgainTellsItsOutcomeInOneEvent)
{
    OutcomeOnPress outcome;
    quint64 outcomes = 0;
    const auto press = [&](const QString& sentence) {
        outcome.pressed(landing, outcomes);
        ++outcomes;
        outcome.redraw(outcomes, sentence);
    };
    landing->setFocus(Qt::TabFocusReason);
    press(QStringLiteral("Refused."));
    for (const QString& sentence : {QStringLiteral("Refused."), QStringLiteral("Written.")}) {
        test::AccessibleEvents events;
        press(sentence);
        EXPECT_EQ(events.of(landing, QAccessible::DescriptionChanged), QStringList{sentence});
    }

    test::AccessibleEvents events;
    outcome.pressed(landing, outcomes); // opens a panel, which is cancelled
    EXPECT_TRUE(events.told().empty());
    QDialog panel(&window);
    ASSERT_TRUE(test::activate(&panel));
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("Written.")) << "went while the panel was up";
    panel.close();
    ASSERT_TRUE(test::activate(&window));
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), landing);
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("own description"));
    // Told of the button: its own description, then the focus arriving (Qt tells the window's return more
    // than once).
    QStringList told;
    for (const test::ToldEvent& event : events.told())
        if (event.object == landing)
            told << (event.type == QAccessible::Focus ? QStringLiteral("focus") : event.text);
    ASSERT_GE(told.size(), 2);
    EXPECT_EQ(told.first(), QStringLiteral("own description"));
    EXPECT_EQ(told.mid(1), QStringList(told.size() - 1, QStringLiteral("focus")));
}

// A control whose own description changes while an outcome stands in (a row's Remove waiting for its write)
// says the new one in one event, and keeps it once the focus has gone: the outcome's end brings back no
// older description.
TEST_F(OutcomeOnArrival, ANewOwnDescriptionReplacesTheOutcomeInOneEvent)
{
    {
        test::AccessibleEvents events;
        setOwnDescription(landing, QStringLiteral("Removing…"));
        EXPECT_EQ(events.of(landing, QAccessible::DescriptionChanged),
                  QStringList{QStringLiteral("Removing…")});
    }
    leave();
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("Removing…"));
    sayOutcomeOnArrival(landing, QStringLiteral("Saved."));
    landing->setFocus(Qt::OtherFocusReason);
    leave();
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("Removing…"));
}

// An outcome landing while the focus is elsewhere (another page, a dialog) is the status line's: the button
// does not say it later, when the focus comes back to it.
TEST_F(OutcomeOnArrival, AnOutcomeLandingWhileTheFocusIsElsewhereIsNotSaidOnItsReturn)
{
    OutcomeOnPress outcome;
    landing->setFocus(Qt::TabFocusReason);
    outcome.pressed(landing, 0);
    leave();
    outcome.redraw(1, QStringLiteral("Exported 3 contacts."));
    landing->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    test::AccessibleEvents events;
    outcome.redraw(1, QStringLiteral("Exported 3 contacts."));
    EXPECT_TRUE(events.of(landing, QAccessible::DescriptionChanged).isEmpty());
    EXPECT_NE(landing->accessibleDescription(), QStringLiteral("Exported 3 contacts."));
}

// Counted presses: an outcome heard on no control (the focus on a control waiting for its own, or away) is
// told on the status line, anew when the line already shows the same words, and only then.
TEST_F(OutcomeOnArrival, AnOutcomeHeardOnNoControlIsToldOnTheStatusLine)
{
    auto* status = new QLabel(&window);
    window.layout()->addWidget(status);
    status->show();
    OutcomeOnPress outcome;
    outcome.startCounting(0, &window, status);
    landing->setFocus(Qt::TabFocusReason);
    outcome.pressedAs(landing, 1);
    next->setFocus(Qt::TabFocusReason);
    outcome.pressedAs(next, 2);
    QCoreApplication::processEvents();
    const auto deliver = [&](quint64 outcomes, quint64 press, const QString& sentence) {
        test::AccessibleEvents events;
        status->setText(sentence);
        outcome.redrawFor(outcomes, press, sentence);
        return events.of(status, QAccessible::NameChanged).size();
    };
    // The first lands while the focus waits on the second's control: the line's new text tells it, once.
    EXPECT_EQ(deliver(1, 1, QStringLiteral("Saved.")), 1);
    EXPECT_NE(next->accessibleDescription(), QStringLiteral("Saved."));
    // The second's, in the same words, is said on its own control; the line tells nothing more.
    EXPECT_EQ(deliver(2, 2, QStringLiteral("Saved.")), 0);
    EXPECT_EQ(next->accessibleDescription(), QStringLiteral("Saved."));
    // A third lands while the focus rests on a fourth press's control, still waiting: told on the line anew.
    outcome.pressedAs(next, 3);
    outcome.pressedAs(landing, 4);
    landing->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(deliver(3, 3, QStringLiteral("Saved.")), 1);
}

// A press that never got an outcome of its own (its panel cancelled) waits no more once a later press is
// answered: the focus resting on its control hears the later outcome.
TEST_F(OutcomeOnArrival, APressLeftUnansweredWaitsNoMoreOnceALaterOneIsAnswered)
{
    auto* status = new QLabel(&window);
    OutcomeOnPress outcome;
    outcome.startCounting(0, &window, status);
    outcome.pressedAs(landing, 1); // its panel cancelled: no outcome comes
    outcome.pressedAs(next, 2);
    landing->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    outcome.redrawFor(1, 2, QStringLiteral("Exported 3 presets."));
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("Exported 3 presets."));
}

// An outcome told where the focus rests, on a control that is not its own, is told there once and is not left
// as that control's description: its own comes back, while the control that answers its own press keeps it
// until the focus leaves.
TEST_F(OutcomeOnArrival, AnOutcomeToldOnAControlNotItsOwnIsNotLeftThere)
{
    auto* status = new QLabel(&window);
    OutcomeOnPress outcome;
    outcome.startCounting(0, &window, status);
    outcome.pressedAs(next, 1);
    outcome.pressedAs(next, 2);
    landing->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    {
        test::AccessibleEvents events;
        outcome.redrawFor(1, 1, QStringLiteral("Saved for G90."));
        EXPECT_EQ(events.of(landing, QAccessible::DescriptionChanged),
                  QStringList{QStringLiteral("Saved for G90.")});
    }
    // Kept while the focus rests there, for a listener reading it later; gone once the focus has left.
    QCoreApplication::processEvents();
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("Saved for G90."));
    EXPECT_TRUE(landing->hasFocus());

    next->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("own description"));
    outcome.redrawFor(2, 2, QStringLiteral("Removed G90 SEED."));
    QCoreApplication::processEvents();
    EXPECT_EQ(next->accessibleDescription(), QStringLiteral("Removed G90 SEED."));
}

// Two outcomes said on one control before the listener read the first are both its description, in order, so
// the listener reading it then hears both; one said once it was read replaces them. Said in place, each is
// told (an unchanged description by an event of its own).
TEST_F(OutcomeOnArrival, AnOutcomeSaidBeforeTheLastWasReadJoinsIt)
{
    ToldOncePerTurn listener([](QAccessibleEvent*) {});
    const auto say = [&](const QString& outcome) {
        sayOutcomeInPlace(landing, outcome);
        QAccessibleEvent told(landing, QAccessible::DescriptionChanged);
        listener.take(&told);
    };
    ToldOncePerTurn::read(landing, true);
    test::AccessibleEvents events;
    say(QStringLiteral("Saved for G90."));
    say(QStringLiteral("Too large."));
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("Saved for G90. Too large."));
    ToldOncePerTurn::read(landing, true);
    say(QStringLiteral("Removed."));
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("Removed."));
    ToldOncePerTurn::read(landing, true);
    say(QStringLiteral("Removed."));
    EXPECT_EQ(events.of(landing, QAccessible::DescriptionChanged),
              (QStringList{QStringLiteral("Saved for G90."), QStringLiteral("Saved for G90. Too large."),
                           QStringLiteral("Removed."), QStringLiteral("Removed.")}));
}

// Outcomes landing while the page is put away are all on its status line at its next show, in the order
// they came, until a newer one comes; one alone, or none, leaves the line its own sentence. Shown, an outcome
// landing while the line's last is unread joins it, until one lands once it was read; while nobody listens
// each replaces the last. Each case starts with the page shown.
TEST(OutcomesWhileAway, EveryOutcomeNotYetHeardIsOnTheLine)
{
    struct Redraw {
        quint64 outcomes;
        const char* sentence;
        bool away;
        const char* shown;
        bool unread = false; // what the line showed was told and not yet read
    };
    struct Case {
        const char* name;
        std::vector<Redraw> redraws;
    };
    const std::vector<Case> cases = {
        {"two while away",
         {{0, "Ready.", false, "Ready."},
          {1, "Saved for G90.", true, "Saved for G90."},
          {2, "Removed G90 SEED.", true, "Removed G90 SEED."},
          {2, "Removed G90 SEED.", false, "Saved for G90. Removed G90 SEED."},
          {2, "Removed G90 SEED.", false, "Saved for G90. Removed G90 SEED."},
          {3, "Exported.", false, "Exported."}}},
        {"the same words twice",
         {{0, "Ready.", false, "Ready."},
          {1, "Removed.", true, "Removed."},
          {2, "Removed.", true, "Removed."},
          {2, "Removed.", false, "Removed. Removed."}}},
        {"one while away, then two that change only the words",
         {{1, "Saved.", false, "Saved."},
          {2, "Removed.", true, "Removed."},
          {2, "Removed.", false, "Removed."}}},
        {"redraws away with no outcome",
         {{0, "Ready.", false, "Ready."},
          {0, "Ready.", true, "Ready."},
          {0, "Ready.", true, "Ready."},
          {0, "Ready.", false, "Ready."}}},
        {"shown, then away again",
         {{0, "Ready.", false, "Ready."},
          {1, "A.", true, "A."},
          {2, "B.", true, "B."},
          {2, "B.", false, "A. B."},
          {3, "C.", true, "C."},
          {3, "C.", false, "C."}}},
        {"one landing before the last was read, then one after",
         {{0, "Ready.", false, "Ready."},
          {1, "Saved for G90.", false, "Saved for G90."},
          {2, "Too large.", false, "Saved for G90. Too large.", true},
          {2, "Too large.", false, "Saved for G90. Too large.", true},
          {3, "Removed.", false, "Removed."}}},
        {"the same words twice, the first unread",
         {{0, "Ready.", false, "Ready."},
          {1, "Saved.", false, "Saved."},
          {2, "Saved.", false, "Saved. Saved.", true}}},
        {"each read, or nobody listening",
         {{0, "Ready.", false, "Ready."},
          {1, "Saved.", false, "Saved."},
          {2, "Too large.", false, "Too large."}}},
        {"kept while away, then one before they were read",
         {{0, "Ready.", false, "Ready."},
          {1, "A.", true, "A."},
          {2, "B.", true, "B."},
          {2, "B.", false, "A. B."},
          {3, "C.", false, "A. B. C.", true},
          {4, "D.", false, "D."}}},
    };
    for (const Case& each : cases) {
        OutcomesWhileAway away;
        int step = 0;
        for (const Redraw& redraw : each.redraws)
            EXPECT_EQ(
                away.redrawn(redraw.outcomes, QString::fromUtf8(redraw.sentence), redraw.away, redraw.unread),
                QString::fromUtf8(redraw.shown))
                << each.name << ", redraw " << ++step;
    }
}

} // namespace
