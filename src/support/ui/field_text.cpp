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
    static QList<const QObject*> fields;
    return fields;
}

bool beingShown(const QObject* field)
{
    return fieldsBeingShown().contains(field);
}

class Showing
{
  public:
    explicit Showing(const QObject* field) : field_(field) { fieldsBeingShown().append(field_); }
    ~Showing() { fieldsBeingShown().removeOne(field_); }
    Showing(const Showing&) = delete;
    Showing& operator=(const Showing&) = delete;

  private:
    const QObject* field_;
};

} // namespace

void bindFieldText(QLineEdit* field, const QObject* context, std::function<void(const QString&)> onText)
{
    QObject::connect(field, &QLineEdit::textChanged, context,
                     [field, onText = std::move(onText)](const QString& text) {
                         if (!beingShown(field))
                             onText(text);
                     });
}

void bindFieldText(QPlainTextEdit* field, const QObject* context, std::function<void(const QString&)> onText)
{
    QObject::connect(field, &QPlainTextEdit::textChanged, context, [field, onText = std::move(onText)] {
        if (!beingShown(field))
            onText(fieldText(field));
    });
}

void showFieldText(QLineEdit* field, const QString& text)
{
    if (field->text() == text)
        return;
    const bool focused = field->hasFocus();
    const int cursor = field->cursorPosition();
    const Showing showing(field);
    field->setText(text);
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
    const Showing showing(field);
    if (auto* bounded = qobject_cast<BoundedTextEdit*>(field))
        bounded->wrapFor(text);
    if (!LongLineBlocks::setText(field, text))
        field->setPlainText(text);
    if (focused) {
        QTextCursor moved = field->textCursor();
        moved.setPosition(std::min(cursor, field->document()->characterCount() - 1));
        field->setTextCursor(moved);
    }
}

QString fieldText(const QPlainTextEdit* field)
{
    return LongLineBlocks::textAsGiven(field->document());
}

} // namespace velmo
