#include "support/ui/accessible_action_button.h"

namespace velmo
{

AccessibleActionButton::AccessibleActionButton(const QString& title, const QString& accessibilityLabel,
                                               bool enabled, std::function<void()> action, QWidget* parent)
    : QPushButton(parent)
{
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
    setAccessibleName(accessibilityLabel);
}

} // namespace velmo
