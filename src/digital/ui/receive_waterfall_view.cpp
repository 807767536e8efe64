#include "digital/ui/receive_waterfall_view.h"

#include <QMouseEvent>

namespace velmo
{

void ReceiveWaterfallView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void ReceiveWaterfallView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && released)
        released(event->position().x(), width());
}

} // namespace velmo
