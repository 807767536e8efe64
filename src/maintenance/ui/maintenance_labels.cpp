/*
 * Builds the two label kinds the maintenance pages add to PageLabels: a styled headline, and a
 * wrapping caption in the system fixed-width font that mouse or keyboard can select.
 */
#include "maintenance/ui/maintenance_labels.h"

#include "support/ui/page_frame.h"
#include "support/ui/style.h"

#include <QFontDatabase>
#include <QLabel>

namespace velmo::MaintenanceUi
{

QLabel* headline(const QString& text, QWidget* parent)
{
    auto* label = plainLabel(text, parent);
    Style::headline(label);
    return label;
}

QLabel* selectableCaption(const QString& text, QWidget* parent)
{
    auto* label = wrappingLabel(text, parent);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Scaled from the wrapping label's own size, so a 13 pt label font gives 11.05 pt fixed text.
    fixed.setPointSizeF(label->font().pointSizeF() * 0.85);
    label->setFont(fixed);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

} // namespace velmo::MaintenanceUi
