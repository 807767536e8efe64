/*
 * Wraps Qt's accessibility interface of a bounded text area or a line so that set, insert and
 * replace pass through an `Edit` that judges the text before Qt's own edit runs.
 * `boundedTextInterface` picks the judge by the object's kind: `takes` for an area,
 * `editWithinLine` for a line. Offsets are first clamped within the text; the judge then hands
 * what it took to a callback that tries `LongLineBlocks::replace` before Qt's insert or replace. A
 * text area's reads come through `LongLineBlocks::textAsGiven`; other queries and deletions go to
 * Qt's interface unchanged.
 */
#include "support/ui/bounded_text_accessible.h"

#include "support/ui/bounded_field.h"
#include "support/ui/bounded_text_edit.h"
#include "support/ui/long_line_blocks.h"
#include "support/ui/qt_hooks.h"
#include "support/ui/wrapped_accessible.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleInterface>
#include <QAccessibleTextInterface>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <utility>

namespace velmo
{

namespace
{

// Puts a text in place of the one between two offsets (within the text) through Qt's own edit, as the
// field's door judges it.
using Edit = std::function<void(int from, int to, const QString& text,
                                const std::function<void(const QString&)>& qtEdit)>;

// Holds `field_` as a `QPointer`, so a destroyed field makes the wrapper invalid and stops edits
// rather than touching freed memory.
class BoundedTextAccessible final : public WrappedAccessible,
                                    public QAccessibleEditableTextInterface,
                                    public QAccessibleTextInterface
{
  public:
    BoundedTextAccessible(QWidget* field, QAccessibleInterface* qt, Edit edit)
        : WrappedAccessible(qt), field_(field), edit_(std::move(edit))
    {
    }

    // Invalid once the field is gone or Qt's own interface is invalid.
    bool isValid() const override { return field_ && inner()->isValid(); }
    QString text(QAccessible::Text t) const override
    {
        // A text area's value is its text as given: a long line's block ends are the spaces they stand for.
        if (t == QAccessible::Value && area())
            return LongLineBlocks::textAsGiven(area()->document());
        return inner()->text(t);
    }
    // A value set is the whole text replaced, bounded as a replace is.
    void setText(QAccessible::Text t, const QString& text) override
    {
        // Replaces the whole range 0 to Qt's character count through `replaceText`, so a set is
        // clamped and judged exactly as a replace is.
        if (t == QAccessible::Value && field_)
            replaceText(0, inner()->textInterface()->characterCount(), text);
        else
            inner()->setText(t, text);
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        // A text area's reads are answered here, as given; a line's text interface stays Qt's own.
        if (type == QAccessible::TextInterface && area() && qtText())
            return static_cast<QAccessibleTextInterface*>(this);
        return inner()->interface_cast(type);
    }

    // Offsets past either end are taken as that end: an insert past the end lands at the end.
    void deleteText(int startOffset, int endOffset) override
    {
        // Deletions are clamped but not judged. For example, with 10 characters, `within(12, 3)`
        // gives 3 to 10.
        const auto [from, to] = within(startOffset, endOffset);
        qtEditing()->deleteText(from, to);
    }
    void insertText(int offset, const QString& text) override
    {
        // An empty span, so `first` is the clamped offset: with 10 characters, -5 gives 0 and 15
        // gives 10.
        const int at = within(offset, offset).first;
        // With the field gone, nothing is inserted.
        if (field_)
            edit_(at, at, text, [this, at](const QString& taken) {
                // When `LongLineBlocks::replace` returns false, the insert is Qt's own, at the
                // clamped offset with the text the judge took.
                if (!LongLineBlocks::replace(area(), at, at, taken))
                    qtEditing()->insertText(at, taken);
            });
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        // Named, not bound: clang before 16 refuses a lambda that captures a structured binding.
        const std::pair<int, int> span = within(startOffset, endOffset);
        // These are copied out so the lambda below captures plain ints.
        const int from = span.first;
        const int to = span.second;
        if (field_)
            edit_(from, to, text, [this, from, to](const QString& taken) {
                if (!LongLineBlocks::replace(area(), from, to, taken))
                    qtEditing()->replaceText(from, to, taken);
            });
    }

    // A text area's text read as given; everything else is Qt's.
    void selection(int index, int* start, int* end) const override { qtText()->selection(index, start, end); }
    int selectionCount() const override { return qtText()->selectionCount(); }
    void addSelection(int start, int end) override { qtText()->addSelection(start, end); }
    void removeSelection(int index) override { qtText()->removeSelection(index); }
    void setSelection(int index, int start, int end) override { qtText()->setSelection(index, start, end); }
    int cursorPosition() const override { return qtText()->cursorPosition(); }
    void setCursorPosition(int position) override { qtText()->setCursorPosition(position); }
    // This text, and the boundary reads below, are empty without a text area (see `given`).
    QString text(int startOffset, int endOffset) const override { return given(startOffset, endOffset); }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                             int* end) const override
    {
        // Qt finds the boundary offsets; the text between them is then read as given.
        qtText()->textBeforeOffset(offset, type, start, end);
        return given(*start, *end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                            int* end) const override
    {
        qtText()->textAfterOffset(offset, type, start, end);
        return given(*start, *end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        qtText()->textAtOffset(offset, type, start, end);
        return given(*start, *end);
    }
    int characterCount() const override { return qtText()->characterCount(); }
    QRect characterRect(int offset) const override { return qtText()->characterRect(offset); }
    int offsetAtPoint(const QPoint& point) const override { return qtText()->offsetAtPoint(point); }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        qtText()->scrollToSubstring(startIndex, endIndex);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        return qtText()->attributes(offset, startOffset, endOffset);
    }

  private:
    // Fetched from the inner interface at each call rather than kept.
    QAccessibleTextInterface* qtText() const { return inner()->textInterface(); }
    QString given(int start, int end) const
    {
        // An empty string for a line, a negative start, or an empty or reversed range.
        if (!area() || start < 0 || end <= start)
            return {};
        return LongLineBlocks::textAsGiven(area()->document(), start, end);
    }
    QAccessibleEditableTextInterface* qtEditing() const { return inner()->editableTextInterface(); }
    QPlainTextEdit* area() const { return qobject_cast<QPlainTextEdit*>(field_.data()); }
    std::pair<int, int> within(int from, int to) const
    {
        const int length = inner()->textInterface()->characterCount();
        // Ordered first, then clamped to 0 through the length. For example, with length 10, (8,
        // -2) gives (0, 8).
        return {std::clamp(std::min(from, to), 0, length), std::clamp(std::max(from, to), 0, length)};
    }

    QPointer<QWidget> field_;
    Edit edit_;
};

} // namespace

QAccessibleInterface* boundedTextInterface(const QString& className, QObject* object,
                                           const QtHooks::Inner& inner)
{
    auto* area = qobject_cast<BoundedTextEdit*>(object);
    auto* line = qobject_cast<QLineEdit*>(object);
    // A text area counts only when asked under its own class name and the object casts to it. A
    // line counts only under "QLineEdit" itself, so a subclass asked under its own name gets no
    // wrapper.
    const bool bounded = className == QLatin1String(BoundedTextEdit::staticMetaObject.className())
                             ? area != nullptr
                             : className == QLatin1String("QLineEdit") && line;
    if (!bounded)
        return nullptr;
    QAccessibleInterface* qt = inner();
    // No wrapper when Qt gives no interface, or one lacking text or editing parts.
    if (!qt || !qt->editableTextInterface() || !qt->textInterface())
        return nullptr;
    if (area) {
        return new BoundedTextAccessible(area, qt,
                                         [area](int from, int to, const QString& text, const auto& qtEdit) {
                                             // An area refuses whole: Qt's edit runs only when
                                             // `takes` accepts, and then with the text unchanged.
                                             if (area->takes(from, to, text))
                                                 qtEdit(text);
                                         });
    }
    // A line may be asked for its interface before it is bounded (built while a screen reader listens), so
    // every line gets this interface, and one with no limit takes the text as Qt would.
    return new BoundedTextAccessible(line, qt,
                                     [line](int from, int to, const QString& text, const auto& qtEdit) {
                                         // A line passes on what fits, as its door cuts it, or the
                                         // text unchanged when it has no door.
                                         editWithinLine(line, from, to, text, qtEdit);
                                     });
}

} // namespace velmo
