#pragma once

#include "logbook/contact/contact_fields.h"
#include "logbook/contact/qso_mode.h"
#include "support/ui/bounded_field.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>

class QVBoxLayout;

namespace velmo::LogbookWidgets
{

// Redraws without disturbing a field the operator is typing in.
void syncText(QLineEdit* field, const QString& text);
void syncText(QPlainTextEdit* editor, const QString& text);
void syncText(QLabel* label, const QString& text);
void syncText(QAbstractButton* button, const QString& text);
// Shows `titles` with row `index` current, passing through no other row (`showChoices`).
void syncIndex(QComboBox* picker, const QStringList& titles, int index);
// Shows the UTC time point in the local time zone.
void syncDateTime(QDateTimeEdit* editor, const QDateTime& utc);

QLabel* caption(const QString& text, bool secondary, QWidget* parent);
// A caption in orange (a warning) or in the secondary style.
void setWarning(QLabel* label, bool warning);
QLineEdit* field(const QString& placeholder, const QString& objectName, QWidget* parent);
// A contact field's limit, from the one table of a contact's fields, and a line bounded by it.
FieldLimit contactFieldLimit(ContactField field);
void boundContactField(QLineEdit* field, ContactField contactField);
QPushButton* button(const QString& title, const QString& symbol, const QString& objectName, QWidget* parent);
// The eight modes in declaration order, by their raw values: a mode picker's rows.
QStringList modeTitles();
// A mode picker showing `mode` from the first.
QComboBox* modePicker(const QString& accessibleName, QSOMode mode, QWidget* parent);
// A notes editor: body font, at least 70 points high, outlined, bounded by the notes' limit.
QPlainTextEdit* notesEditor(const QString& accessibleName, QWidget* parent);

// Rows the add and edit forms share, appended to `column`.
// The QSO time: its label beside a calendar editor named `objectName`.
QDateTimeEdit* addTimeRow(QVBoxLayout* column, const char* objectName, QWidget* parent);
// The mode: its label beside a picker named `objectName`.
QComboBox* addModeRow(QVBoxLayout* column, const char* objectName, QSOMode mode, QWidget* parent);

} // namespace velmo::LogbookWidgets
