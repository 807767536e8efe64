#include "support/ui/press_by_action.h"

#include "support/ui/qt_hooks.h"
#include "support/ui/wrapped_accessible.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>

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
        // As a click: an enabled button that takes the focus by a click takes it before it acts.
        if (button_ && button_->isEnabled() && (button_->focusPolicy() & Qt::ClickFocus) &&
            !button_->hasFocus())
            button_->setFocus(Qt::OtherFocusReason);
        inner()->actionInterface()->doAction(name);
    }

  private:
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
