#include "support/ui/press_by_action.h"

#include "support/ui/page.h"
#include "support/ui/qt_hooks.h"
#include "support/ui/wrapped_accessible.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace velmo
{

namespace
{

class PressTakesFocus final : public WrappedAccessible, public QAccessibleActionInterface
{
  public:
    PressTakesFocus(QAbstractButton* button, QAccessibleInterface* qt)
        : WrappedAccessible(qt), button_(button)
    {
    }

    bool isValid() const override { return button_ && inner()->isValid(); }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface && inner()->actionInterface() != nullptr)
            return static_cast<QAccessibleActionInterface*>(this);
        return inner()->interface_cast(type);
    }

    QStringList actionNames() const override { return inner()->actionInterface()->actionNames(); }
    QString localizedActionName(const QString& name) const override
    {
        return inner()->actionInterface()->localizedActionName(name);
    }
    QString localizedActionDescription(const QString& name) const override
    {
        return inner()->actionInterface()->localizedActionDescription(name);
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        return inner()->actionInterface()->keyBindingsForAction(name);
    }
    void doAction(const QString& name) override
    {
        // Asked before its page went and served after (the bus's call waits its turn behind the leave): the
        // press starts nothing, as a click on a page gone would.
        if (!button_ || !Page::inSight(button_))
            return;
        // As a click: an enabled button that takes the focus by a click takes it before it acts.
        if (button_->isEnabled() && (button_->focusPolicy() & Qt::ClickFocus) && !button_->hasFocus())
            button_->setFocus(Qt::OtherFocusReason);
        // Served now, as a key's press is: Qt's own press clicks a moment later, by when the operator may
        // have left the page, and its work would start on a page out of sight.
        if (name == pressAction() && button_->isEnabled() && !opensMenu()) {
            button_->click();
            return;
        }
        inner()->actionInterface()->doAction(name);
    }

  private:
    bool opensMenu() const
    {
        if (const auto* push = qobject_cast<const QPushButton*>(button_.data()))
            return push->menu() != nullptr;
        if (const auto* tool = qobject_cast<const QToolButton*>(button_.data()))
            return tool->menu() != nullptr;
        return false;
    }

    QPointer<QAbstractButton> button_;
};

} // namespace

QAccessibleInterface* pressTakesFocusInterface(const QString&, QObject* object, const QtHooks::Inner& inner)
{
    auto* button = qobject_cast<QAbstractButton*>(object);
    if (button == nullptr)
        return nullptr;
    QAccessibleInterface* qt = inner();
    if (qt == nullptr)
        return nullptr;
    return new PressTakesFocus(button, qt);
}

} // namespace velmo
