#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;
class QBoxLayout;

namespace velmo::PanelText
{

// Text styles of the recording panels, in proportion to the body font.
QLabel* caption(const QString& text = {}, QWidget* parent = nullptr);        // caption, secondary
QLabel* captionPrimary(const QString& text = {}, QWidget* parent = nullptr); // caption, primary
QLabel* subheadline(const QString& text = {}, QWidget* parent = nullptr);    // subheadline, semibold
QLabel* monospaced(const QString& text = {}, QWidget* parent = nullptr); // caption, fixed width, selectable
QLabel* small(const QString& text = {}, QWidget* parent = nullptr);      // caption2
QWidget* divider(QWidget* parent = nullptr);

void setColour(QLabel* label, const QColor& colour);
void setSecondary(QLabel* label);
void setSelectable(QLabel* label);
// Sets the text and shows the label only when the text is not empty.
void showText(QLabel* label, const QString& text);

QColor green();
QColor orange();

} // namespace velmo::PanelText
