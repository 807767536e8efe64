// A picker named by its label, and its rows redrawn without telling the choice again.
// On Linux a screen reader names a combo box by its value and learns what it chooses from the label tied to
// it: a QLabel of the same parent whose buddy it is. A name of its own is heard on no other path there.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QComboBox;
class QLabel;
class QWidget;

namespace velmo
{

// The label `text` tied to `control` (a picker, a date field), which is named after it too (what other
// platforms and the tests read). Put both in one layout of one widget, so they share a parent.
QLabel* tiedLabel(const QString& text, QWidget* control);

struct PickerChoice {
    QString title;
    QVariant value;
    bool operator==(const PickerChoice&) const = default;
};

// Rows whose values are their titles.
QList<PickerChoice> choicesOf(const QStringList& titles);

// What a picker shows when no row holds the chosen value.
enum class MissingChoice { firstRow, none };

// Shows `choices` with the row of `chosen` current (when none has it, the first row or none), passing through
// no other value: an empty picker is filled with no row current and then set, and a filled one has its rows
// retitled in place, added and removed at the end, so only the value it ends on is told, and only when it
// differs. Filling a picker by hand makes its first row current on the way, told as a value it never holds.
// Signals are blocked meanwhile: nothing here is the operator's choice.
void showChoices(QComboBox* picker, const QList<PickerChoice>& choices, const QVariant& chosen,
                 MissingChoice missing = MissingChoice::firstRow);

} // namespace velmo
