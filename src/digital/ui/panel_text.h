#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;
class QBoxLayout;

namespace velmo::PanelText
{

// Text styles of the FT8 / FT4 panels, in proportion to the body font; colours and the secondary tone come
// from Style.
QLabel* caption(const QString& text = {}, QWidget* parent = nullptr);        // caption, secondary
QLabel* captionPrimary(const QString& text = {}, QWidget* parent = nullptr); // caption, primary
QLabel* subheadline(const QString& text = {}, QWidget* parent = nullptr);    // subheadline, semibold
QLabel* monospaced(const QString& text = {}, QWidget* parent = nullptr); // caption, fixed width, selectable
QLabel* small(const QString& text = {}, QWidget* parent = nullptr);      // caption2
QWidget* divider(QWidget* parent = nullptr);

void setSelectable(QLabel* label);
// Sets the text and shows the label only when the text is not empty.
void showText(QLabel* label, const QString& text);

QColor green();

} // namespace velmo::PanelText
