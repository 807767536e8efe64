/*
 * Builds and refreshes the shared widgets of the logbook's add and edit forms. The sync functions
 * write a value into an existing widget only where it differs, so a refresh leaves unchanged
 * widgets alone. The factory functions create parented widgets with object names, accessible names
 * and limits. The add-row functions put a label and its widget in a stretch-padded row appended to
 * a column. Mode pickers and the notes editor take their rows and limits from the mode list and
 * the contact field table.
 */
#include "logbook/ui/logbook_widgets.h"

#include "logbook/contact/contact_fields.h"
#include "logbook/contact/qso_mode.h"
#include "support/ui/bounded_text_edit.h"
#include "support/ui/field_text.h"
#include "support/ui/picker_label.h"
#include "support/ui/style.h"
#include "support/ui/symbols.h"
#include "support/ui/wrapping_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmo
{

void LogbookWidgets::syncText(QLineEdit* field, const QString& text)
{
    // The page's value: a bounded field shows it cut to its limit, and says nothing of the cut.
    showFieldText(field, text);
}

void LogbookWidgets::syncText(QPlainTextEdit* editor, const QString& text)
{
    // Shown as every text area shows a text: its long runs and lines laid out in time that grows with them.
    showFieldText(editor, text);
}

void LogbookWidgets::syncText(QLabel* label, const QString& text)
{
    // Comparing first leaves a label whose text already matches untouched, so a redraw with the
    // same text sets nothing.
    if (label->text() != text)
        label->setText(text);
}

void LogbookWidgets::syncText(QAbstractButton* button, const QString& text)
{
    if (button->text() != text)
        button->setText(text);
}

void LogbookWidgets::syncIndex(QComboBox* picker, const QStringList& titles, int index)
{
    QList<PickerChoice> rows;
    // Each row's value is its position, read from the list's size before each append: titles
    // {"CW", "SSB"} give rows ("CW", 0) and ("SSB", 1).
    for (const QString& title : titles)
        rows.append({title, int(rows.size())});
    showChoices(picker, rows, index);
}

void LogbookWidgets::syncDateTime(QDateTimeEdit* editor, const QDateTime& utc)
{
    const QDateTime local = utc.toLocalTime();
    // The comparison is made in local time, the editor's own frame, so a UTC value equal to what
    // is already shown causes no set.
    if (editor->dateTime() != local)
        editor->setDateTime(local);
}

QLabel* LogbookWidgets::caption(const QString& text, bool secondary, QWidget* parent)
{
    auto* label = new WrappingLabel(parent);
    label->setText(text);
    label->setWordWrap(true);
    Style::caption(label);
    if (secondary)
        Style::secondary(label);
    return label;
}

void LogbookWidgets::setWarning(QLabel* label, bool warning)
{
    // The property records the style last applied. It is invalid on a label never styled, so the
    // first call always styles it.
    const QVariant current = label->property("logbookWarning");
    if (current.isValid() && current.toBool() == warning)
        return;
    label->setProperty("logbookWarning", warning);
    // Resetting the palette first drops the colour of the previous style, so switching back to
    // secondary does not keep the orange.
    label->setPalette(QPalette());
    if (warning)
        Style::colored(label, Style::orange());
    else
        Style::secondary(label);
}

QLineEdit* LogbookWidgets::field(const QString& placeholder, const QString& objectName, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    // The placeholder doubles as the accessible name, so the field keeps a name once typed text
    // hides the placeholder.
    edit->setAccessibleName(placeholder);
    edit->setObjectName(objectName);
    return edit;
}

QPushButton* LogbookWidgets::button(const QString& title, const QString& symbol, const QString& objectName,
                                    QWidget* parent)
{
    auto* push = new QPushButton(title, parent);
    // An empty symbol leaves the button with its text only.
    if (!symbol.isEmpty())
        push->setIcon(symbolIcon(symbol));
    push->setObjectName(objectName);
    return push;
}

QStringList LogbookWidgets::modeTitles()
{
    QStringList titles;
    for (const QSOMode mode : QSOModes::allCases())
        titles << QSOModes::rawValue(mode);
    return titles;
}

QComboBox* LogbookWidgets::modePicker(const QString& accessibleName, QSOMode mode, QWidget* parent)
{
    auto* picker = new QComboBox(parent);
    // Named while empty: named once filled, it would tell its value again.
    picker->setAccessibleName(accessibleName);
    // The index is the mode's position in the same list modeTitles walks, so the row shown is the
    // mode given.
    syncIndex(picker, modeTitles(), int(QSOModes::allCases().indexOf(mode)));
    return picker;
}

FieldLimit LogbookWidgets::contactFieldLimit(ContactField field)
{
    return FieldLimit::characters(ContactFields::row(field).maximumCharacters);
}

void LogbookWidgets::boundContactField(QLineEdit* field, ContactField contactField)
{
    boundField(field, contactFieldLimit(contactField));
}

QPlainTextEdit* LogbookWidgets::notesEditor(const QString& accessibleName, QWidget* parent)
{
    auto* editor = new BoundedTextEdit(contactFieldLimit(ContactField::notes), parent);
    editor->setAccessibleName(accessibleName);
    editor->setPlaceholderText(accessibleName);
    // The editor is between 70 and 140 high; longer notes scroll inside it.
    editor->setMinimumHeight(70);
    editor->setMaximumHeight(140);
    // Tab moves to the next field instead of inserting a tab character into the notes.
    editor->setTabChangesFocus(true);
    return editor;
}

QDateTimeEdit* LogbookWidgets::addTimeRow(QVBoxLayout* column, const char* objectName, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    const QString label = QStringLiteral("QSO time (shown locally, saved as UTC)");
    auto* editor = new QDateTimeEdit(parent);
    editor->setObjectName(objectName);
    row->addWidget(tiedLabel(label, editor));
    // Minutes only: this format neither shows nor edits seconds.
    editor->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    editor->setCalendarPopup(true);
    row->addWidget(editor);
    row->addStretch(1);
    column->addLayout(row);
    return editor;
}

QComboBox* LogbookWidgets::addModeRow(QVBoxLayout* column, const char* objectName, QSOMode mode,
                                      QWidget* parent)
{
    auto* row = new QHBoxLayout;
    auto* picker = modePicker(QStringLiteral("Mode"), mode, parent);
    // The object name is set here because modePicker gives the picker none.
    picker->setObjectName(objectName);
    row->addWidget(tiedLabel(QStringLiteral("Mode"), picker));
    row->addWidget(picker);
    row->addStretch(1);
    column->addLayout(row);
    return picker;
}

} // namespace velmo
