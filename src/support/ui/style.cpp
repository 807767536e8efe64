/*
 * Gives labels font sizes as multiples of the font they already have, and widgets dimmed or fixed
 * text colours, each by copying the widget's font or palette, changing it and setting it back.
 */
#include "support/ui/style.h"

#include <QLabel>
#include <QPalette>

namespace velmo::Style
{

namespace
{
void scaleFont(QLabel* label, double factor, QFont::Weight weight)
{
    QFont font = label->font();
    // A font set in pixels has no point size (it reads -1), so the pixel size is scaled and
    // rounded instead: 12 px at 0.85 gives 10.2, so 10 px.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qRound(font.pixelSize() * factor));
    font.setWeight(weight);
    // The factor applies to whatever font the label has now, so styling one label twice compounds:
    // title3 then largeTitle gives 1.25 × 2.3 of the original size.
    label->setFont(font);
}
} // namespace

QColor teal()
{
    return QColor(48, 176, 199);
}

QColor orange()
{
    return QColor(255, 149, 0);
}

void headline(QLabel* label)
{
    scaleFont(label, 1.0, QFont::Bold);
}

void title3(QLabel* label)
{
    scaleFont(label, 1.25, QFont::DemiBold);
}

void largeTitle(QLabel* label)
{
    scaleFont(label, 2.3, QFont::Bold);
}

void caption(QLabel* label)
{
    // Only the size changes here: the label keeps the weight it already had.
    scaleFont(label, 0.85, label->font().weight());
}

void secondary(QWidget* widget)
{
    QPalette palette = widget->palette();
    QColor color = palette.color(QPalette::WindowText);
    // The current text colour is kept, at 60% opacity.
    color.setAlphaF(0.6);
    palette.setColor(QPalette::WindowText, color);
    // Text is set too, so widgets that draw with that role rather than WindowText dim alike.
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

void colored(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace velmo::Style
