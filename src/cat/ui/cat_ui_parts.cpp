/*
 * Three label makers that all start from a wrapping label: headline and secondaryText apply a
 * shared Style, and resultText sets the fixed system font and allows mouse and keyboard selection,
 * so keyboard users can reach a result sentence and copy it.
 */
#include "cat/ui/cat_ui_parts.h"

#include "support/ui/page_frame.h"
#include "support/ui/style.h"

#include <QFontDatabase>
#include <QLabel>

namespace velmo::CATUi
{

QLabel* headline(const QString& text, QWidget* parent)
{
    auto* label = wrappingLabel(text, parent);
    Style::headline(label);
    return label;
}

QLabel* secondaryText(const QString& text, QWidget* parent)
{
    auto* label = wrappingLabel(text, parent);
    Style::secondary(label);
    return label;
}

QLabel* resultText(const QString& text, QWidget* parent)
{
    auto* label = wrappingLabel(text, parent);
    label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

} // namespace velmo::CATUi
