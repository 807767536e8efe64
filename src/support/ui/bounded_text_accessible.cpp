#include "support/ui/bounded_text_accessible.h"

#include "support/text_bounds.h"
#include "support/ui/bounded_field.h"
#include "support/ui/bounded_text_edit.h"
#include "support/ui/long_line_blocks.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleInterface>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>
#include <optional>
#include <utility>

namespace velmo
{

namespace
{

// Qt's interface of the field under it, asked of Qt while this factory stands aside.
bool askingQt = false;

// What a set, insert or replace between two offsets may put in: the text, cut, or nothing.
using Judge = std::function<std::optional<QString>(int from, int to, const QString& text)>;

class BoundedTextAccessible final : public QAccessibleInterface, public QAccessibleEditableTextInterface
{
  public:
    BoundedTextAccessible(QWidget* field, QAccessibleInterface* qt, Judge judge)
        : field_(field), qt_(qt), qtId_(QAccessible::uniqueId(qt)), judge_(std::move(judge))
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
            replaceText(0, qt_->textInterface()->characterCount(), text);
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
        if (const std::optional<QString> taken = judged(offset, offset, text);
            taken && !LongLineBlocks::replace(area(), offset, offset, *taken))
            qtEditing()->insertText(offset, *taken);
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (const std::optional<QString> taken = judged(startOffset, endOffset, text);
            taken && !LongLineBlocks::replace(area(), startOffset, endOffset, *taken))
            qtEditing()->replaceText(startOffset, endOffset, *taken);
    }

  private:
    QAccessibleEditableTextInterface* qtEditing() const { return qt_->editableTextInterface(); }
    QPlainTextEdit* area() const { return qobject_cast<QPlainTextEdit*>(field_.data()); }
    std::optional<QString> judged(int from, int to, const QString& text) const
    {
        if (!field_)
            return std::nullopt;
        return judge_(from, to, text);
    }

    QPointer<QWidget> field_;
    QAccessibleInterface* qt_;
    QAccessible::Id qtId_;
    Judge judge_;
};

// A line cuts a text to its room (Qt's maxLength), and first before the first mark past a full run, which
// the room alone would leave: thousands of marks on one letter take long to lay out.
std::optional<QString> cutForLine(QLineEdit* field, const QString& text)
{
    // A line may be asked for its interface before it is bounded (built while a screen reader listens), so
    // every line gets this interface and one with no limit takes the text as Qt would.
    if (!field->property(fieldLimitProperty).isValid())
        return text;
    const qsizetype safe = TextBounds::streamSafeLength(
        QStringView(text).first(std::min<qsizetype>(text.size(), field->maxLength())));
    if (safe == text.size())
        return text;
    tellAtField(field, cutSentence(FieldLimit::characters(field->property(fieldLimitProperty).toLongLong())));
    return text.left(safe);
}

QAccessibleInterface* boundedTextInterface(const QString& className, QObject* object)
{
    auto* area = qobject_cast<BoundedTextEdit*>(object);
    auto* line = qobject_cast<QLineEdit*>(object);
    const bool bounded = className == QLatin1String(BoundedTextEdit::staticMetaObject.className())
                             ? area != nullptr
                             : className == QLatin1String("QLineEdit") && line;
    if (askingQt || !bounded)
        return nullptr;
    askingQt = true;
    QAccessibleInterface* qt = QAccessible::queryAccessibleInterface(object);
    askingQt = false;
    if (!qt || !qt->editableTextInterface() || !qt->textInterface())
        return nullptr;
    if (area) {
        return new BoundedTextAccessible(area, qt, [area](int from, int to, const QString& text) {
            return area->takes(from, to, text) ? std::optional<QString>(text) : std::nullopt;
        });
    }
    return new BoundedTextAccessible(
        line, qt, [line](int, int, const QString& text) { return cutForLine(line, text); });
}

} // namespace

void installBoundedTextAccessibility()
{
    QAccessible::installFactory(boundedTextInterface);
}

} // namespace velmo
