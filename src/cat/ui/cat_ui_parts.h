// Small label helpers shared by the CAT pages.
#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace velmo::CATUi
{

QLabel* headline(const QString& text, QWidget* parent = nullptr);
// Wrapping text, small and dimmed unless told otherwise.
QLabel* caption(const QString& text, bool secondary = true, QWidget* parent = nullptr);
QLabel* secondaryText(const QString& text, QWidget* parent = nullptr);
// Selectable fixed-width text for result sentences.
QLabel* resultText(const QString& text = {}, QWidget* parent = nullptr);
QPushButton* button(const QString& title, const QString& symbol = {}, QWidget* parent = nullptr);
// Sets a label's text only when it differs, so selections are not lost on every refresh.
void setText(QLabel* label, const QString& text);

} // namespace velmo::CATUi
