#include "support/ui/bounded_text_accessible.h"

#include "support/ui/bounded_text_edit.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleInterface>
#include <QPointer>
#include <QTextDocument>

namespace velmo
{

namespace
{

// Qt's interface of the field under it, asked of Qt while this factory stands aside.
bool askingQt = false;

class BoundedTextAccessible final : public QAccessibleInterface, public QAccessibleEditableTextInterface
{
  public:
    BoundedTextAccessible(BoundedTextEdit* field, QAccessibleInterface* qt)
        : field_(field), qt_(qt), qtId_(QAccessible::uniqueId(qt))
    {
    }
    // Qt's interface is in Qt's cache too, under the same field; it goes with this one.
    ~BoundedTextAccessible() override { QAccessible::deleteAccessibleInterface(qtId_); }

    bool isValid() const override { return field_ && qt_->isValid(); }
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
    // A value set is the whole text replaced, bounded as a replace is.
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t == QAccessible::Value && field_)
            replaceText(0, field_->document()->characterCount() - 1, text);
        else
            qt_->setText(t, text);
    }
    QRect rect() const override { return qt_->rect(); }
    QAccessible::Role role() const override { return qt_->role(); }
    QAccessible::State state() const override { return qt_->state(); }
    QColor foregroundColor() const override { return qt_->foregroundColor(); }
    QColor backgroundColor() const override { return qt_->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return qt_->interface_cast(type);
    }

    void deleteText(int startOffset, int endOffset) override
    {
        qtEditing()->deleteText(startOffset, endOffset);
    }
    void insertText(int offset, const QString& text) override
    {
        if (field_ && field_->takes(offset, offset, text))
            qtEditing()->insertText(offset, text);
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (field_ && field_->takes(startOffset, endOffset, text))
            qtEditing()->replaceText(startOffset, endOffset, text);
    }

  private:
    QAccessibleEditableTextInterface* qtEditing() const { return qt_->editableTextInterface(); }

    QPointer<BoundedTextEdit> field_;
    QAccessibleInterface* qt_;
    QAccessible::Id qtId_;
};

QAccessibleInterface* boundedTextInterface(const QString& className, QObject* object)
{
    if (askingQt || className != QLatin1String(BoundedTextEdit::staticMetaObject.className()))
        return nullptr;
    auto* field = qobject_cast<BoundedTextEdit*>(object);
    if (!field)
        return nullptr;
    askingQt = true;
    QAccessibleInterface* qt = QAccessible::queryAccessibleInterface(object);
    askingQt = false;
    if (!qt || !qt->editableTextInterface())
        return nullptr;
    return new BoundedTextAccessible(field, qt);
}

} // namespace

void installBoundedTextAccessibility()
{
    QAccessible::installFactory(boundedTextInterface);
}

} // namespace velmo
