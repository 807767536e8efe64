#include "support/ui/accessible_text.h"

#include <QAccessible>
#include <QComboBox>
#include <QWidget>

namespace velmo
{

void syncAccessibleName(QWidget* widget, const QString& name)
{
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

void syncAccessibleDescription(QWidget* widget, const QString& description)
{
    if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

void tellChosenValue(QComboBox* picker)
{
    QObject::connect(picker, &QComboBox::activated, picker, [picker] {
        QAccessibleEvent named(picker, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
    });
}

} // namespace velmo
