/*
 * Keeps one process-wide list of the fields the page is filling right now. A ShownByPage adds its
 * field to that list for as long as it lives, and the handlers that bindFieldText connects skip
 * any change made while the field is listed. showFieldText writes a value only when it differs
 * from what the field shows. It writes under such a guard and then puts back the cursor of a
 * focused field.
 */
#include "support/ui/field_text.h"

#include "support/ui/bounded_text_edit.h"
#include "support/ui/long_line_blocks.h"

#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <utility>

namespace velmo
{

namespace
{

// The fields whose text the page is putting in now (a change it causes may show another field's value).
QList<const QObject*>& fieldsBeingShown()
{
    // A field is listed once per live ShownByPage, so nested guards on one field stack: removeOne
    // drops a single entry, and contains stays true until the outermost guard ends.
    static QList<const QObject*> fields;
    return fields;
}

} // namespace

bool fieldBeingShown(const QObject* field)
{
    return fieldsBeingShown().contains(field);
}

ShownByPage::ShownByPage(const QObject* field) : field_(field)
{
    fieldsBeingShown().append(field_);
}

ShownByPage::~ShownByPage()
{
    fieldsBeingShown().removeOne(field_);
}

void bindFieldText(QLineEdit* field, const QObject* context, std::function<void(const QString&)> onText)
{
    QObject::connect(field, &QLineEdit::textChanged, context,
                     [field, onText = std::move(onText)](const QString& text) {
                         if (!fieldBeingShown(field))
                             onText(text);
                     });
}

void bindFieldText(QPlainTextEdit* field, const QObject* context, std::function<void(const QString&)> onText)
{
    // This signal carries no text, so the text is read through fieldText, not toPlainText.
    QObject::connect(field, &QPlainTextEdit::textChanged, context, [field, onText = std::move(onText)] {
        if (!fieldBeingShown(field))
            onText(fieldText(field));
    });
}

void showFieldText(QLineEdit* field, const QString& text)
{
    // The fitted text is compared, so a value that would be cut back to what is already shown
    // writes nothing.
    const QString shown = fittedToLine(field, text);
    if (field->text() == shown)
        return;
    const bool focused = field->hasFocus();
    const int cursor = field->cursorPosition();
    // The guard lasts until the function returns, so the textChanged that setText emits
    // synchronously goes unheard.
    const ShownByPage showing(field);
    field->setText(shown);
    // A value written back while the operator types (trimmed, upper-cased) leaves the cursor where it was.
    if (focused)
        field->setCursorPosition(std::min(cursor, int(field->text().size())));
}

void showFieldText(QPlainTextEdit* field, const QString& text)
{
    if (fieldText(field) == text)
        return;
    const bool focused = field->hasFocus();
    const int cursor = field->textCursor().position();
    const ShownByPage showing(field);
    if (auto* bounded = qobject_cast<BoundedTextEdit*>(field))
        bounded->wrapFor(text);
    if (!LongLineBlocks::setText(field, text))
        field->setPlainText(text);
    if (focused) {
        QTextCursor moved = field->textCursor();
        // characterCount includes the closing paragraph separator: "abc" gives 4, so the cursor is
        // held to at most 3.
        moved.setPosition(std::min(cursor, field->document()->characterCount() - 1));
        field->setTextCursor(moved);
    }
}

QString fieldText(const QPlainTextEdit* field)
{
    return LongLineBlocks::textAsGiven(field->document());
}

} // namespace velmo
