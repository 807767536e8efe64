// The outcome of an action said on the button pressed for it, while that button keeps the focus: a refusal
// at once, or a write's sentence once it has ended. The status line saying it may be out of view, and a
// screen reader hears nothing of a line the focus is not on.
#pragma once

#include "support/ui/outcome_on_arrival.h"
#include "support/ui/outcome_where_focus_rests.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

namespace velmo
{

// The one way an outcome is said on its own control, the control pressed for it: while that control keeps the
// focus it says `sentence` where it stands (sayOutcomeInPlace: told again when the same as last time), and
// the answer is true; with the focus elsewhere (another control, another page, a dialog) nothing is said
// there, now or later, and the answer is false, for the caller to tell it where the focus rests or leave it
// to the status line.
bool sayOnItsControl(QWidget* control, const Sentence& sentence);

// Outcomes are counted by the page's state, so the same sentence given again is a new outcome all the same.
class OutcomeOnPress
{
  public:
    // Before the action runs: `button` was pressed, with `outcomes` told so far. The button's last outcome
    // turns stale without a word: the new one replaces it in one change, and a panel the button opens and
    // that is cancelled gives the focus back to the button's own description.
    void pressed(QWidget* button, quint64 outcomes);
    // At each redraw, with `sentence` what the page says now: the pressed button says it when an outcome has
    // come since it last said one and it has the focus. A progress sentence a control said goes from it once
    // the page says another (the work ended, or another outcome came), or none (PressAction::answer once
    // the press has ended).
    void redraw(quint64 outcomes, const Sentence& sentence);
    // The slot for a press of `control` (a button's click, a field's Return): notes the press with the
    // outcomes `outcomes` counts so far, then runs `action`.
    std::function<void()> onPress(QWidget* control, std::function<quint64()> outcomes,
                                  std::function<void()> action);

    // Where presses are queued rather than refused, each outcome answers one press by its number (the
    // page's count of presses), and only that press's control says it, once, while it has the focus; an
    // earlier press's outcome arriving after a later press is never said by the later press's control.
    // `outcomes` is the page's count of outcomes when this starts, so none told before is said. An outcome
    // whose control has lost the focus goes where the focus rests (OutcomeWhereFocusRests, over `scope` and
    // `statusLine`); a control with a press of its own not yet answered waits.
    void startCounting(quint64 outcomes, QWidget* scope, QLabel* statusLine)
    {
        said_ = outcomes;
        statusLine_ = statusLine;
        rests_.setScope(scope, statusLine);
    }
    // Before the action runs: `control` was pressed as press number `press`.
    void pressedAs(QWidget* control, quint64 press);
    // At each redraw: the newest outcome is number `outcomes`, `sentence`, answering press `press` (0: none).
    // An outcome `atOnce` answers its press ahead of the earlier ones (a refusal before any work, such as
    // work still under way): those still wait for their own.
    void redrawFor(quint64 outcomes, quint64 press, const Sentence& sentence, bool atOnce = false);
    // The slot for a press of `control`: `count` counts the press and gives its number, then `action` runs
    // with it.
    std::function<void()> onPressCounted(QWidget* control, std::function<quint64()> count,
                                         std::function<void(quint64 press)> action);

  private:
    // Says `sentence` on `control` when it has the focus (sayOnItsControl), noting a progress sentence.
    bool say(QWidget* control, const Sentence& sentence);
    // The page says `sentence` now: a progress sentence said on a control and no longer the page's goes.
    void endProgress(const Sentence& sentence);

    struct Said {
        QPointer<QWidget> control;
        QString text;
    };
    Said progress_; // the progress sentence a control says, if any
    QPointer<QWidget> pressed_;
    quint64 said_ = 0;
    QPointer<QLabel> statusLine_;
    OutcomeWhereFocusRests rests_;
    // Presses not yet answered, by number.
    std::map<quint64, QPointer<QWidget>> waiting_;
};

} // namespace velmo
