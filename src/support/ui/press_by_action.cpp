#include "support/ui/press_by_action.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>

namespace velmo
{

namespace
{

// Qt's interface of the button under it, asked of Qt while this factory stands aside.
bool askingQt = false;

class PressTakesFocus final : public QAccessibleInterface, public QAccessibleActionInterface
{
  public:
    PressTakesFocus(QAbstractButton* button, QAccessibleInterface* qt)
        : button_(button), qt_(qt), qtId_(QAccessible::uniqueId(qt))
    {
    }
    // Qt's interface is in Qt's cache too, under the same button; it goes with this one.
    ~PressTakesFocus() override { QAccessible::deleteAccessibleInterface(qtId_); }

    bool isValid() const override { return button_ && qt_->isValid(); }
    QObject* object() const override { return qt_->object(); }
    QWindow* window() const override { return qt_->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        return qt_->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return qt_->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return qt_->childAt(x, y); }
    QAccessibleInterface* parent() const override { return qt_->parent(); }
    QAccessibleInterface* child(int index) const override { return qt_->child(index); }
    int childCount() const override { return qt_->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override { return qt_->indexOfChild(child); }
    QString text(QAccessible::Text t) const override { return qt_->text(t); }
    void setText(QAccessible::Text t, const QString& text) override { qt_->setText(t, text); }
    QRect rect() const override { return qt_->rect(); }
    QAccessible::Role role() const override { return qt_->role(); }
    QAccessible::State state() const override { return qt_->state(); }
    QColor foregroundColor() const override { return qt_->foregroundColor(); }
    QColor backgroundColor() const override { return qt_->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface && qt_->actionInterface() != nullptr)
            return static_cast<QAccessibleActionInterface*>(this);
        return qt_->interface_cast(type);
    }

    QStringList actionNames() const override { return qt_->actionInterface()->actionNames(); }
    QString localizedActionName(const QString& name) const override
    {
        return qt_->actionInterface()->localizedActionName(name);
    }
    QString localizedActionDescription(const QString& name) const override
    {
        return qt_->actionInterface()->localizedActionDescription(name);
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        return qt_->actionInterface()->keyBindingsForAction(name);
    }
    void doAction(const QString& name) override
    {
        // As a click: an enabled button that takes the focus by a click takes it before it acts.
        if (button_ && button_->isEnabled() && (button_->focusPolicy() & Qt::ClickFocus) &&
            !button_->hasFocus())
            button_->setFocus(Qt::OtherFocusReason);
        qt_->actionInterface()->doAction(name);
    }

  private:
    QPointer<QAbstractButton> button_;
    QAccessibleInterface* qt_;
    QAccessible::Id qtId_;
};

QAccessibleInterface* pressTakesFocus(const QString&, QObject* object)
{
    auto* button = qobject_cast<QAbstractButton*>(object);
    if (askingQt || button == nullptr)
        return nullptr;
    askingQt = true;
    QAccessibleInterface* qt = QAccessible::queryAccessibleInterface(object);
    askingQt = false;
    if (qt == nullptr)
        return nullptr;
    return new PressTakesFocus(button, qt);
}

} // namespace

void installPressByActionTakesFocus()
{
    QAccessible::installFactory(pressTakesFocus);
}

} // namespace velmo
