/*
 * Builds the labels of the FT8 / FT4 panels. Each style starts from a word-wrapping plain-text
 * label or from plainLabel, then changes its font relative to the body font: caption adds the
 * secondary tone to captionPrimary, subheadline scales to 95% and sets semibold, monospaced swaps
 * in the system fixed-width font and makes the text selectable, and small scales to 78%. showText
 * ties a label's visibility to its text.
 */
#include "digital/ui/panel_text.h"

#include "support/ui/page_frame.h"
#include "support/ui/style.h"
#include "support/ui/wrapping_label.h"

#include <QFontDatabase>
#include <QFrame>
#include <QLabel>

namespace velmo::PanelText
{

namespace
{
// Multiplies the point size in place; for example 13 pt × 0.78 gives 10.14 pt.
void scale(QLabel* label, double factor)
{
    QFont font = label->font();
    // A font sized in pixels reports a point size of -1, so only a point-sized font is scaled and
    // any other is left as it is.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    label->setFont(font);
}

// Plain text laid out once per width; the format before the text, so it is set once.
QLabel* wrapping(const QString& text, QWidget* parent)
{
    auto* label = new WrappingLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    return label;
}
} // namespace

QLabel* caption(const QString& text, QWidget* parent)
{
    QLabel* label = captionPrimary(text, parent);
    Style::secondary(label);
    return label;
}

QLabel* captionPrimary(const QString& text, QWidget* parent)
{
    QLabel* label = wrapping(text, parent);
    Style::caption(label);
    return label;
}

QLabel* subheadline(const QString& text, QWidget* parent)
{
    QLabel* label = wrapping(text, parent);
    scale(label, 0.95);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

QLabel* monospaced(const QString& text, QWidget* parent)
{
    auto* label = plainLabel(text, parent);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The size comes from a freshly built label's font, the default body size, not from this
    // label's own. For example, a 10 pt default gives 8 pt.
    font.setPointSizeF(QLabel().font().pointSizeF() * 0.8);
    label->setFont(font);
    setSelectable(label);
    return label;
}

QLabel* small(const QString& text, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    scale(label, 0.78);
    return label;
}

QWidget* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet("color: rgba(128, 128, 128, 70);");
    return line;
}

void setSelectable(QLabel* label)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void showText(QLabel* label, const QString& text)
{
    label->setText(text);
    // An empty text hides the label, so its layout gives it no room.
    label->setVisible(!text.isEmpty());
}

QColor green()
{
    return QColor(40, 160, 70);
}

} // namespace velmo::PanelText
