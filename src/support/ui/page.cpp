#include "support/ui/page.h"

#include "support/ui/focus_keeper.h"

namespace velmo
{

Page::Page(QWidget* parent) : QWidget(parent) {}

bool Page::putAway() const
{
    // A page never shown by the window (one a test builds) is drawn as it is.
    return testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden();
}

bool Page::focusNextPrevChild(bool next)
{
    // A redraw under way gives the focus on itself, once, when it knows where it lands.
    if (FocusHold::holds(this))
        return true;
    return QWidget::focusNextPrevChild(next);
}

} // namespace velmo
