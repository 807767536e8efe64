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
    bool same = picker->count() == choices.size();
    for (int i = 0; same && i < picker->count(); ++i)
        same = picker->itemText(i) == choices[i].title && picker->itemData(i) == choices[i].value;
    if (!same) {
        // Emptying a picker tells its value anew even when it was empty already.
        if (picker->count() > 0)
            picker->clear();
        for (const PickerChoice& choice : choices)
            picker->addItem(choice.title, choice.value);
    }
    const int found = picker->findData(chosen);
    const int index = found < 0 ? 0 : found;
    if (picker->currentIndex() != index)
        picker->setCurrentIndex(index);
}

} // namespace velmo
