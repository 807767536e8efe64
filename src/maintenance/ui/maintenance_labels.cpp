#include "maintenance/ui/maintenance_labels.h"

#include "support/ui/page_frame.h"
#include "support/ui/style.h"
#include "support/ui/symbols.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>

namespace velmo::MaintenanceUi
{

QLabel* headline(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    Style::headline(label);
    return label;
}

QLabel* caption(const QString& text, bool secondary, QWidget* parent)
{
    auto* label = wrappingLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    Style::caption(label);
    if (secondary)
        Style::secondary(label);
    return label;
}

QLabel* selectableCaption(const QString& text, QWidget* parent)
{
    auto* label = wrappingLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(label->font().pointSizeF() * 0.85);
    label->setFont(fixed);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

QPushButton* button(const QString& title, const QString& symbol, QWidget* parent)
{
    auto* push = new QPushButton(title, parent);
    if (!symbol.isEmpty())
        push->setIcon(symbolIcon(symbol));
    return push;
}

void setText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace velmo::MaintenanceUi
