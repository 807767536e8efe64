#include "support/ui/lay_out_ahead.h"

#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace velmo
{

void layOutAhead(QWidget* widget)
{
    if (widget == nullptr || widget->isVisible())
        return;
    QWidget* hidden = widget;
    while (hidden->parentWidget() != nullptr && !hidden->parentWidget()->isVisible())
        hidden = hidden->parentWidget();
    QWidget* shown = hidden->parentWidget();
    if (shown == nullptr || shown->layout() == nullptr || hidden->layout() == nullptr)
        return;
    // The width a shown item of that layout takes; the height as the show asks it.
    const int width = std::max(shown->layout()->contentsRect().width(), hidden->minimumSizeHint().width());
    if (width <= 0)
        return;
    // The show asks the size hints too, which Qt gives at widths of their own.
    hidden->sizeHint();
    const int height =
        hidden->hasHeightForWidth() ? hidden->heightForWidth(width) : hidden->sizeHint().height();
    // Where that layout places it, as its one shown item.
    hidden->setGeometry(QRect(shown->layout()->contentsRect().topLeft(),
                              QSize(width, std::max(height, hidden->minimumSizeHint().height()))));
    // Each widget's layout places its own children only: the inner ones after the outer, as the show runs
    // them.
    hidden->layout()->activate();
    for (QWidget* inner : hidden->findChildren<QWidget*>())
        if (inner->layout() != nullptr)
            inner->layout()->activate();
}

} // namespace velmo
