#pragma once

#include <QColor>

class QLabel;
class QWidget;

namespace velmo
{

// The few text styles and colours the pages share, kept in proportion to the fonts Qt gives the widgets.
namespace Style
{

QColor teal();
QColor orange();

void headline(QLabel* label);    // bold body text
void title3(QLabel* label);      // 1.25 x body, semibold
void largeTitle(QLabel* label);  // 2.3 x body, bold (the window's name)
void caption(QLabel* label);     // 0.85 x body
void secondary(QWidget* widget); // dimmed text colour
void colored(QWidget* widget, const QColor& color);

} // namespace Style

} // namespace velmo
