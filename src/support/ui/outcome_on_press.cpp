#include "support/ui/outcome_on_press.h"

#include "support/ui/outcome_on_arrival.h"

#include <QLabel>
#include <QScopeGuard>

#include <algorithm>
#include <iterator>

namespace velmo
{

bool sayOnItsControl(QWidget* control, const Sentence& sentence)
{
    if (control == nullptr || !control->hasFocus())
        return false;
    sayOutcomeInPlace(control, sentence);
    return true;
}

void OutcomeOnPress::endProgress(const Sentence& sentence)
{
    if (sentence.text == progress_.text)
        return;
    if (progress_.control)
        withdrawOutcome(progress_.control, progress_.text);
    progress_ = {};
}

bool OutcomeOnPress::say(QWidget* control, const Sentence& sentence)
{
    if (sentence.text.isEmpty() || !sayOnItsControl(control, sentence))
        return false;
    // Said there, it replaced a progress sentence there in one change.
    if (progress_.control == control)
        progress_ = {};
    if (sentence.kind == SentenceKind::progress)
        progress_ = {control, sentence.text};
    return true;
}

void OutcomeOnPress::pressed(QWidget* button, quint64 outcomes)
{
    pressed_ = button;
    said_ = outcomes;
    markOutcomeStale(button);
}

void OutcomeOnPress::redraw(quint64 outcomes, const Sentence& sentence)
{
    if (pressed_ && outcomes != said_) {
        said_ = outcomes;
        // Landing while the focus is elsewhere (another page, a dialog), the outcome is the status line's:
        // said on the button once the focus comes back, it would be heard again, and late. In a file panel
        // asking over the button's window (the button pressed again behind it) it is said there, where the
        // operator is.
        if (!say(pressed_, sentence) && !sentence.text.isEmpty())
            if (QWidget* inPanel = focusInPanelOver(pressed_))
                sayOutcomeInPassing(inPanel, sentence);
    }
    endProgress(sentence);
}

std::function<void()> OutcomeOnPress::onPress(QWidget* control, std::function<quint64()> outcomes,
                                              std::function<void()> action)
{
    return [this, control, outcomes = std::move(outcomes), action = std::move(action)] {
        pressed(control, outcomes());
        action();
    };
}

void OutcomeOnPress::pressedAs(QWidget* control, quint64 press)
{
    waiting_[press] = control;
    markOutcomeStale(control);
}

void OutcomeOnPress::redrawFor(quint64 outcomes, quint64 press, const Sentence& sentence, bool atOnce)
{
    const auto ended = qScopeGuard([&] { endProgress(sentence); });
    const auto toldOnStatusLine = [&](bool unheard) {
        rests_.redrawn(statusLine_ ? statusLine_->text() : QString(), unheard);
    };
    if (outcomes == said_) {
        toldOnStatusLine(false);
        return;
    }
    said_ = outcomes;
    const auto found = waiting_.find(press);
    if (found == waiting_.end()) {
        toldOnStatusLine(true);
        return;
    }
    const QPointer<QWidget> control = found->second;
    // Presses are answered in their order: an earlier one still noted got no outcome of its own (a panel
    // cancelled, an answer dropped, or drawn only now), and waits no more; one answered at once leaves the
    // earlier ones waiting.
    waiting_.erase(atOnce ? found : waiting_.begin(), std::next(found));
    if (say(control, sentence)) {
        toldOnStatusLine(false);
        return;
    }
    const bool heard = rests_.tell(sentence, [this](const QWidget* resting) {
        return std::any_of(waiting_.begin(), waiting_.end(),
                           [resting](const auto& press) { return press.second == resting; });
    });
    toldOnStatusLine(!heard);
}

std::function<void()> OutcomeOnPress::onPressCounted(QWidget* control, std::function<quint64()> count,
                                                     std::function<void(quint64 press)> action)
{
    return [this, control, count = std::move(count), action = std::move(action)] {
        const quint64 press = count();
        pressedAs(control, press);
        action(press);
    };
}

} // namespace velmo
