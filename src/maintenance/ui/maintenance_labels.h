// Small label and button helpers shared by the maintenance pages.
#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace velmo::MaintenanceUi
{

QLabel* headline(const QString& text, QWidget* parent = nullptr);
// Small wrapping text, dimmed unless told otherwise.
QLabel* caption(const QString& text, bool secondary = true, QWidget* parent = nullptr);
// Small fixed-width text that the operator can select and copy.
QLabel* selectableCaption(const QString& text, QWidget* parent = nullptr);
QPushButton* button(const QString& title, const QString& symbol = {}, QWidget* parent = nullptr);
// Sets a label's text only when it differs, so a selection survives a redraw.
void setText(QLabel* label, const QString& text);

} // namespace velmo::MaintenanceUi
