// A picker named by its label, and its rows redrawn without telling the choice again.
// On Linux a screen reader names a combo box by its value and learns what it chooses from the label tied to
// it: a QLabel of the same parent whose buddy it is. A name of its own is heard on no other path there.
#pragma once

#include <QList>
#include <QString>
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

// Shows `choices` with the row of `chosen` current (the first row when none has it). The rows are rebuilt
// only when they changed and the current row moves only when it differs, so a redraw after the operator's
// own choice tells nothing more: emptying and refilling the rows would tell every value passed on the way.
// Signals are blocked meanwhile: nothing here is the operator's choice.
void showChoices(QComboBox* picker, const QList<PickerChoice>& choices, const QVariant& chosen);

} // namespace velmo
