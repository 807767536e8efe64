// Small label helpers shared by the CAT pages; captions and buttons come from PageLabels.
#pragma once

#include "support/ui/page_labels.h"

#include <QString>

class QLabel;
class QWidget;

namespace velmo::CATUi
{

using PageLabels::button;
using PageLabels::caption;
using PageLabels::setText;

QLabel* headline(const QString& text, QWidget* parent = nullptr);
QLabel* secondaryText(const QString& text, QWidget* parent = nullptr);
// Selectable fixed-width text for result sentences.
QLabel* resultText(const QString& text = {}, QWidget* parent = nullptr);

} // namespace velmo::CATUi
