#include "support/ui/texts_read.h"

#include "support/ui/told_once_per_turn.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QWidget>

namespace velmo
{

namespace
{

// The interface the other factories (or Qt) give, asked of them while this factory stands aside.
bool askingOthers = false;

class ReadsNoted final : public QAccessibleInterface
{
  public:
    explicit ReadsNoted(QAccessibleInterface* inner) : inner_(inner), innerId_(QAccessible::uniqueId(inner))
    {
    }
    // The inner interface is in Qt's cache too, under the same object; it goes with this one.
    ~ReadsNoted() override { QAccessible::deleteAccessibleInterface(innerId_); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name || t == QAccessible::Description)
            ToldOncePerTurn::read(inner_->object(), t == QAccessible::Description);
        return inner_->text(t);
    }

    bool isValid() const override { return inner_->isValid(); }
    QObject* object() const override { return inner_->object(); }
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
    void setText(QAccessible::Text t, const QString& text) override { inner_->setText(t, text); }
    QRect rect() const override { return inner_->rect(); }
    QAccessible::Role role() const override { return inner_->role(); }
    QAccessible::State state() const override { return inner_->state(); }
    QColor foregroundColor() const override { return inner_->foregroundColor(); }
    QColor backgroundColor() const override { return inner_->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override { return inner_->interface_cast(type); }
    void virtual_hook(int id, void* data) override { inner_->virtual_hook(id, data); }

  private:
    QAccessibleInterface* inner_;
    QAccessible::Id innerId_;
};

QAccessibleInterface* readsNoted(const QString&, QObject* object)
{
    if (askingOthers || !object->isWidgetType())
        return nullptr;
    askingOthers = true;
    QAccessibleInterface* inner = QAccessible::queryAccessibleInterface(object);
    askingOthers = false;
    return inner != nullptr ? new ReadsNoted(inner) : nullptr;
}

} // namespace

void noteTextsRead()
{
    QAccessible::installFactory(readsNoted);
}

} // namespace velmo
