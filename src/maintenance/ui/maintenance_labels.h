// Small label helpers shared by the maintenance pages; captions and buttons come from PageLabels.
#pragma once

#include "support/ui/page_labels.h"

#include <QString>

class QLabel;
class QWidget;

namespace velmo::MaintenanceUi
{

using PageLabels::button;
using PageLabels::caption;
using PageLabels::setText;

QLabel* headline(const QString& text, QWidget* parent = nullptr);
// Small fixed-width text that the operator can select and copy.
QLabel* selectableCaption(const QString& text, QWidget* parent = nullptr);

} // namespace velmo::MaintenanceUi
