/*
 * A push button whose accessible name differs from its visible title, and whose click runs
 * whatever action the latest configure stored.
 */
#include "support/ui/accessible_action_button.h"

#include "support/ui/accessible_text.h"

namespace velmo
{

AccessibleActionButton::AccessibleActionButton(const QString& title, const QString& accessibilityLabel,
                                               bool enabled, std::function<void()> action, QWidget* parent)
    : QPushButton(parent)
{
    // Connected once, and action_ is read at the click, so configure can swap the action without a
    // new connection. While the action is empty, a click does nothing.
    connect(this, &QPushButton::clicked, this, [this] {
        if (action_)
            action_();
    });
    configure(title, accessibilityLabel, enabled, std::move(action));
}

void AccessibleActionButton::configure(const QString& title, const QString& accessibilityLabel, bool enabled,
                                       std::function<void()> action)
{
    action_ = std::move(action);
    setText(title);
    setEnabled(enabled);
    // A redraw while work runs (a scan's progress) would tell the same name again.
    syncAccessibleName(this, accessibilityLabel);
}

} // namespace velmo
