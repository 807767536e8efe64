// Label and button helpers the pages of several subsystems build their cards from.
#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace velmo::PageLabels
{

// Small wrapping plain text, dimmed unless told otherwise.
QLabel* caption(const QString& text, bool secondary = true, QWidget* parent = nullptr);
// A push button with an optional symbol icon.
QPushButton* button(const QString& title, const QString& symbol = {}, QWidget* parent = nullptr);
// Sets a label's text only when it differs, so a selection survives a redraw.
void setText(QLabel* label, const QString& text);

} // namespace velmo::PageLabels
