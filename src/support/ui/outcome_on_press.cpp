#include "support/ui/outcome_on_press.h"

#include "support/ui/outcome_on_arrival.h"

#include <QApplication>

#include <QLabel>

#include <algorithm>
#include <utility>

namespace velmo
{

void OutcomeOnPress::pressed(QWidget* button, quint64 outcomes)
{
    pressed_ = button;
    said_ = outcomes;
    markOutcomeStale(button);
}

void OutcomeOnPress::redraw(quint64 outcomes, const QString& sentence)
{
    if (!pressed_ || outcomes == said_)
        return;
    said_ = outcomes;
    // Landing while the focus is elsewhere (another page, a dialog), the outcome is the status line's: said
    // on the button once the focus comes back, it would be heard again, and late.
    if (pressed_->hasFocus())
        sayOutcomeInPlace(pressed_, sentence);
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

void OutcomeOnPress::redrawFor(quint64 outcomes, quint64 press, const QString& sentence)
{
    // What the status line showed at the last redraw: an outcome heard nowhere else in the same words is told
    // on it anew.
    const QString statusBefore = std::exchange(statusShown_, statusLine_ ? statusLine_->text() : QString());
    if (outcomes == said_)
        return;
    said_ = outcomes;
    const auto toldOnStatusLine = [&] {
        if (statusLine_ && statusLine_->text() == statusBefore)
            tellAnew(statusLine_);
    };
    const auto found = waiting_.find(press);
    if (found == waiting_.end()) {
        toldOnStatusLine();
        return;
    }
    const QPointer<QWidget> control = found->second;
    waiting_.erase(found);
    if (control && control->hasFocus()) {
        sayOutcomeInPlace(control, sentence);
        return;
    }
    QWidget* resting = QApplication::focusWidget();
    const bool waits = std::any_of(waiting_.begin(), waiting_.end(),
                                   [&](const auto& press) { return press.second == resting; });
    if (resting != nullptr && scope_ && scope_->isAncestorOf(resting) && !waits)
        sayOutcomeInPlace(resting, sentence);
    else
        toldOnStatusLine();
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
