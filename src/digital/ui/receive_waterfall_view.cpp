/*
 * Reports a release of the frequency-choosing button to `released`, with the x of the release
 * point and the view's width.
 */
#include "digital/ui/receive_waterfall_view.h"

#include "digital/digital_cycle_message.h"

#include <QMouseEvent>

namespace velmo
{

void ReceiveWaterfallView::mousePressEvent(QMouseEvent* event)
{
    // An accepted press makes this view receive the release.
    event->accept();
}

void ReceiveWaterfallView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (DigitalCycleMessages::waterfallButtonChoosesFrequency(event->button()) && released)
        released(event->position().x(), width());
}

} // namespace velmo
