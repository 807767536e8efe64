/*
 * Small helpers that give pages captions, symbol buttons and text updates that only set text when
 * it changes.
 */
#include "support/ui/page_labels.h"

#include "support/ui/page_frame.h"
#include "support/ui/style.h"
#include "support/ui/symbols.h"

#include <QLabel>
#include <QPushButton>

namespace velmo::PageLabels
{

QLabel* caption(const QString& text, bool secondary, QWidget* parent)
{
    auto* label = wrappingLabel(text, parent);
    Style::caption(label);
    if (secondary)
        Style::secondary(label);
    return label;
}

QPushButton* button(const QString& title, const QString& symbol, QWidget* parent)
{
    auto* push = new QPushButton(title, parent);
    // An empty symbol name skips the lookup and leaves the button without an icon.
    if (!symbol.isEmpty())
        push->setIcon(symbolIcon(symbol));
    return push;
}

void setText(QLabel* label, const QString& text)
{
    // The text is set only when it differs, because each set is told to assistive technology even
    // when the words are the same.
    if (label->text() != text)
        label->setText(text);
}

} // namespace velmo::PageLabels
