#include "support/ui/outcome_on_press.h"

#include "support/ui/outcome_on_arrival.h"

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
    if (!pressed_ || !pressed_->hasFocus() || outcomes == said_)
        return;
    said_ = outcomes;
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

} // namespace velmo
