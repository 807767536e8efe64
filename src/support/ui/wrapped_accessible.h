// An accessibility interface standing before another one for the same object (Qt's own, or what the
// factories installed before its own give): everything is the inner interface's but what a wrapper changes.
#pragma once

#include <QAccessible>
#include <QAccessibleInterface>

namespace velmo
{

class WrappedAccessible : public QAccessibleInterface
{
  public:
    explicit WrappedAccessible(QAccessibleInterface* inner)
        : inner_(inner), innerId_(QAccessible::uniqueId(inner)), object_(inner->object())
    {
    }
    // The inner interface is in Qt's cache too, under the same object; it goes with this one.
    ~WrappedAccessible() override { QAccessible::deleteAccessibleInterface(innerId_); }

    bool isValid() const override { return inner_->isValid(); }
    // Kept, not asked of the inner interface: Qt's cache asks a wrapper for its object as it deletes it, and
    // may have deleted the inner one first.
    QObject* object() const override { return object_; }
    QWindow* window() const override { return inner_->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        return inner_->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return inner_->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return inner_->childAt(x, y); }
    QAccessibleInterface* parent() const override { return inner_->parent(); }
    QAccessibleInterface* child(int index) const override { return inner_->child(index); }
    int childCount() const override { return inner_->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override { return inner_->indexOfChild(child); }
    QString text(QAccessible::Text t) const override { return inner_->text(t); }
    void setText(QAccessible::Text t, const QString& text) override { inner_->setText(t, text); }
    QRect rect() const override { return inner_->rect(); }
    QAccessible::Role role() const override { return inner_->role(); }
    QAccessible::State state() const override { return inner_->state(); }
    QColor foregroundColor() const override { return inner_->foregroundColor(); }
    QColor backgroundColor() const override { return inner_->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override { return inner_->interface_cast(type); }
    void virtual_hook(int id, void* data) override { inner_->virtual_hook(id, data); }

  protected:
    QAccessibleInterface* inner() const { return inner_; }

  private:
    QAccessibleInterface* inner_;
    QAccessible::Id innerId_;
    QObject* object_;
};

} // namespace velmo
