// The control the focus lands on says the outcome while the focus stays, and its own description again
// once the focus has arrived elsewhere: not while another window has it for a while, and not over an
// outcome given meanwhile.
#include "support/outcomes_while_away.h"
#include "support/ui/outcome_on_arrival.h"
#include "support/ui/outcome_on_press.h"
#include "support/ui/told_once_per_turn.h"

#include "common/accessible_events.h"
#include "common/focus_probe.h"
#include "common/qt_printers.h"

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

// A redraw sets the control's own description as it goes (what an export waits for, a row's lines): an
// outcome standing on it is not undone, and the new own description is what it says once the focus leaves.
TEST_F(OutcomeOnArrival, ARedrawKeepsTheStandingOutcomeAndItsOwnDescriptionComesAfter)
{
    {
        test::AccessibleEvents events;
        keepOwnDescription(landing, QStringLiteral("own description"));
        keepOwnDescription(landing, QStringLiteral("Waiting for the logbook to be read."));
        EXPECT_EQ(events.of(landing, QAccessible::DescriptionChanged), QStringList{});
    }
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("Saved."));
    leave();
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("Waiting for the logbook to be read."));
    // With no outcome standing, at once.
    keepOwnDescription(landing, QStringLiteral("own description"));
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("own description"));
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

// Two different outcomes said on one control before the listener read the first are both its description, in
// order, so the listener reading it then hears both; one said once it was read replaces them. Said in place,
// each is told (an unchanged description by an event of its own).
TEST_F(OutcomeOnArrival, AnotherOutcomeSaidBeforeTheLastWasReadKeepsIt)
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

// What a status line shows across its redraws: the sentence of the latest outcome, and before it, while the
// line is unheard (told and not read, or its page put away), only the outcomes still true that say something
// else. A progress sentence goes once its work has ended, an instruction once followed, a repeat is said
// once; two outcomes of different presses both stay until one lands once they were read. Each case starts
// shown.
TEST(OutcomesWhileAway, TheLineSaysWhatIsTrueNowOnce)
{
    constexpr SentenceKind o = SentenceKind::outcome;
    constexpr SentenceKind p = SentenceKind::progress;
    constexpr SentenceKind s = SentenceKind::standing;
    struct Redraw {
        quint64 outcomes;
        const char* sentence;
        SentenceKind kind;
        bool away;
        bool unread; // what the line showed was told and not yet read
        const char* shown;
    };
    struct Case {
        const char* name;
        std::vector<Redraw> redraws;
    };
    const char* saving = "Saving the ADI export to own.adi…";
    const char* exported = "Exported 1 contact as ADI to own.adi. Nothing was uploaded.";
    const char* saved = "Saved for G90. Nothing was sent to the radio.";
    const char* tooLarge = "Preset archive exceeds 64 KB. No data was changed.";
    const char* stillUnderWay = "The preset export is still under way.";
    const std::vector<Case> cases = {
        {"a progress sentence, then its result",
         {{0, "Ready.", o, false, false, "Ready."},
          {1, saving, p, false, false, saving},
          {2, exported, o, false, true, exported}}},
        {"checking, the preview ready, then the import it asked for",
         {{1, "Checking own.adi locally…", p, false, false, "Checking own.adi locally…"},
          {2, "ADI preview ready. Review the contacts, then select Import reviewed contacts.", s, false, true,
           "ADI preview ready. Review the contacts, then select Import reviewed contacts."},
          {3, "Imported 0 ADI contacts; skipped 1 identical contact. Nothing was uploaded.", o, false, true,
           "Imported 0 ADI contacts; skipped 1 identical contact. Nothing was uploaded."}}},
        {"a preview refused",
         {{1, "Checking x locally…", p, false, false, "Checking x locally…"},
          {2, "The JSON backup x is invalid.", o, false, true, "The JSON backup x is invalid."}}},
        {"one sentence again and again",
         {{1, "Saved contact locally.", o, false, false, "Saved contact locally."},
          {2, "Saved contact locally.", o, false, true, "Saved contact locally."},
          {3, "Saved contact locally.", o, false, true, "Saved contact locally."}}},
        {"two true outcomes of different presses, then one once they were read",
         {{1, saved, o, false, false, saved},
          {2, tooLarge, o, false, true,
           "Saved for G90. Nothing was sent to the radio. Preset archive exceeds 64 "
           "KB. No data was changed."},
          {2, tooLarge, o, false, true,
           "Saved for G90. Nothing was sent to the radio. Preset archive exceeds 64 "
           "KB. No data was changed."},
          {3, "Removed.", o, false, false, "Removed."}}},
        {"an outcome, then another press's work and its result",
         {{1, "Saved contact locally.", o, false, false, "Saved contact locally."},
          {2, saving, p, false, true, "Saved contact locally. Saving the ADI export to own.adi…"},
          {3, exported, o, false, true,
           "Saved contact locally. Exported 1 contact as ADI to own.adi. Nothing was uploaded."}}},
        {"a press told the export is under way, until that export ends without a sentence",
         {{1, saved, o, false, false, saved},
          {2, stillUnderWay, p, false, true,
           "Saved for G90. Nothing was sent to the radio. The preset export is still under way."},
          {2, saved, o, false, true, saved},
          {2, saved, o, false, false, saved}}},
        {"nobody listening, or each read",
         {{0, "Ready.", o, false, false, "Ready."},
          {1, saved, o, false, false, saved},
          {2, tooLarge, o, false, false, tooLarge}}},
        {"kept while away: those no longer true dropped, those true shown in order",
         {{0, "Ready.", o, false, false, "Ready."},
          {1, saved, o, true, false, saved},
          {2, stillUnderWay, p, true, false, stillUnderWay},
          {3, "Saved preset backup to x.", o, true, false, "Saved preset backup to x."},
          {3, "Saved preset backup to x.", o, false, false,
           "Saved for G90. Nothing was sent to the radio. Saved preset backup to x."},
          {3, "Saved preset backup to x.", o, false, false,
           "Saved for G90. Nothing was sent to the radio. Saved preset backup to x."},
          {4, exported, o, false, false, exported}}},
        {"the same words twice while away",
         {{0, "Ready.", o, false, false, "Ready."},
          {1, "Removed.", o, true, false, "Removed."},
          {2, "Removed.", o, true, false, "Removed."},
          {2, "Removed.", o, false, false, "Removed."}}},
        {"redraws away with no outcome",
         {{0, "Ready.", o, false, false, "Ready."},
          {0, "Ready.", o, true, false, "Ready."},
          {0, "Ready.", o, false, false, "Ready."}}},
        {"shown, then away again: what was shown is out of sight",
         {{0, "Ready.", o, false, false, "Ready."},
          {1, "A.", o, true, false, "A."},
          {2, "B.", o, true, false, "B."},
          {2, "B.", o, false, false, "A. B."},
          {3, "C.", o, true, false, "C."},
          {3, "C.", o, false, false, "C."}}},
        {"kept while away, then one before they were read",
         {{0, "Ready.", o, false, false, "Ready."},
          {1, "A.", o, true, false, "A."},
          {2, "B.", o, true, false, "B."},
          {2, "B.", o, false, false, "A. B."},
          {3, "C.", o, false, true, "A. B. C."},
          {4, "D.", o, false, false, "D."}}},
    };
    for (const Case& each : cases) {
        OutcomesWhileAway away;
        int step = 0;
        for (const Redraw& redraw : each.redraws) {
            ++step;
            EXPECT_EQ(away.redrawn(redraw.outcomes, {QString::fromUtf8(redraw.sentence), redraw.kind},
                                   redraw.away, redraw.unread),
                      QString::fromUtf8(redraw.shown))
                << each.name << ", redraw " << step;
        }
    }
}

// The rule holds with the bridge on and a listener that reads nothing: every text told stays unread, so each
// outcome lands on an unheard line or description. The status line and a field's description say one sentence
// however often it lands, a progress sentence gives way to its result, and two outcomes of different presses
// are both said.
TEST(ToldToNobodyReading, EachTrueSentenceOnce)
{
    QWidget window;
    auto* line = new QLabel(&window);
    auto* field = new QPushButton(QStringLiteral("Preset name"), &window);
    window.show();
    ToldOncePerTurn listener([](QAccessibleEvent*) {}, nullptr, [] { return true; });
    OutcomesWhileAway away;
    quint64 outcomes = 0;
    const auto land = [&](const Sentence& sentence) {
        line->setText(away.redrawn(++outcomes, sentence, false, ToldOncePerTurn::unread(line, false)));
        QAccessibleEvent told(line, QAccessible::NameChanged);
        listener.take(&told);
        return line->text();
    };
    const auto say = [&](const Sentence& sentence) {
        sayOutcomeInPlace(field, sentence);
        QAccessibleEvent told(field, QAccessible::DescriptionChanged);
        listener.take(&told);
        return field->accessibleDescription();
    };
    land({QStringLiteral("Presets stay on this Mac and never tune the radio."), SentenceKind::standing});
    const QString saved = QStringLiteral("Saved contact locally. Nothing was sent to the radio.");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(land(saved), saved);
    land({QStringLiteral("Saving the ADI export to own.adi…"), SentenceKind::progress});
    EXPECT_EQ(land(QStringLiteral("Exported 1 contact.")), saved + QStringLiteral(" Exported 1 contact."));

    const QString cut = QStringLiteral("Cut to fit: this field takes at most 40 characters.");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(say(cut), cut);
    say({QStringLiteral("The removal of this contact is still under way."), SentenceKind::progress});
    EXPECT_EQ(say(QStringLiteral("Removed.")), cut + QStringLiteral(" Removed."));
    EXPECT_TRUE(ToldOncePerTurn::unread(line, false));
}

} // namespace
