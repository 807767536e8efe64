// A cycle's waterfall that sets the Rx cursor where a click or drag is released (not while dragging).
#pragma once

#include "digital/ui/analysis_views.h"

#include <functional>

namespace velmo
{

class ReceiveWaterfallView : public WAVWaterfallView
{
  public:
    using WAVWaterfallView::WAVWaterfallView;
    // Given the release point's x and the view's width.
    std::function<void(double x, double width)> released;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace velmo
