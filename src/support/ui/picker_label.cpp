#include "support/ui/picker_label.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

namespace velmo
{

QLabel* tiedLabel(const QString& text, QWidget* control)
{
    auto* label = new QLabel(text);
    label->setBuddy(control);
    if (control->accessibleName() != text)
        control->setAccessibleName(text);
    return label;
}

void showChoices(QComboBox* picker, const QList<PickerChoice>& choices, const QVariant& chosen)
{
    const QSignalBlocker block(picker);
    // The rows the picker and the new list share from the top stay: emptying a picker tells its value anew
    // (twice, and its label's name between), even when it comes back the same or was empty already.
    qsizetype kept = 0;
    while (kept < picker->count() && kept < choices.size() &&
           picker->itemText(int(kept)) == choices[kept].title &&
           picker->itemData(int(kept)) == choices[kept].value)
        ++kept;
    const int current = picker->currentIndex();
    if (kept < picker->count() && current >= int(kept)) {
        picker->clear();
        kept = 0;
    }
    while (picker->count() > kept)
        picker->removeItem(picker->count() - 1);
    for (qsizetype i = kept; i < choices.size(); ++i)
        picker->addItem(choices[i].title, choices[i].value);
    const int found = picker->findData(chosen);
    const int index = found < 0 ? 0 : found;
    if (picker->currentIndex() != index)
        picker->setCurrentIndex(index);
}

} // namespace velmo
