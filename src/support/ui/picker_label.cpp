#include "support/ui/picker_label.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

namespace velmo
{

namespace
{

// A row that is not the current one takes its new title and value without a word: only the current row's
// text is told. Any change of the current row tells its text, so a new value under the same title is put
// with the model quiet (the picker shows titles only).
void setPickerRow(QComboBox* picker, int row, const PickerChoice& choice)
{
    if (picker->itemText(row) != choice.title)
        picker->setItemText(row, choice.title);
    if (picker->itemData(row) != choice.value) {
        const QSignalBlocker quiet(row == picker->currentIndex() ? picker->model() : nullptr);
        picker->setItemData(row, choice.value);
    }
}

} // namespace

QLabel* tiedLabel(const QString& text, QWidget* control)
{
    auto* label = new QLabel(text);
    label->setBuddy(control);
    if (control->accessibleName() != text)
        control->setAccessibleName(text);
    return label;
}

QList<PickerChoice> choicesOf(const QStringList& titles)
{
    QList<PickerChoice> choices;
    choices.reserve(titles.size());
    for (const QString& title : titles)
        choices.append({title, title});
    return choices;
}

void showChoices(QComboBox* picker, const QList<PickerChoice>& choices, const QVariant& chosen,
                 MissingChoice missing)
{
    const QSignalBlocker block(picker);
    if (choices.isEmpty()) {
        if (picker->count() > 0)
            picker->clear();
        return;
    }
    int wanted = missing == MissingChoice::none ? -1 : 0;
    for (qsizetype i = 0; i < choices.size(); ++i)
        if (choices[i].value == chosen) {
            wanted = int(i);
            break;
        }
    const int current = picker->currentIndex();
    if (current < 0) {
        // Rows put in an empty picker make the first one current, told as it goes: with a placeholder the
        // picker stays on none until the wanted row is set.
        const QString placeholder = picker->placeholderText();
        if (placeholder.isEmpty())
            picker->setPlaceholderText(QStringLiteral(" "));
        while (picker->count() > choices.size())
            picker->removeItem(picker->count() - 1);
        for (qsizetype i = 0; i < choices.size(); ++i) {
            if (i < picker->count())
                setPickerRow(picker, int(i), choices[i]);
            else
                picker->addItem(choices[i].title, choices[i].value);
        }
        picker->setCurrentIndex(wanted);
        // Cleared while no row is current, the placeholder would make the first row current.
        if (placeholder.isEmpty() && wanted >= 0)
            picker->setPlaceholderText(QString());
        return;
    }
    // Rows added or removed above the current one move it, which is told as a change of value even when its
    // text stays: the rows are added and removed at the end, and retitled in place.
    while (picker->count() < choices.size())
        picker->addItem(QString());
    for (qsizetype i = 0; i < choices.size(); ++i)
        if (int(i) != current)
            setPickerRow(picker, int(i), choices[i]);
    if (wanted != current)
        picker->setCurrentIndex(wanted);
    if (current < choices.size())
        setPickerRow(picker, current, choices[current]);
    while (picker->count() > choices.size())
        picker->removeItem(picker->count() - 1);
}

} // namespace velmo
