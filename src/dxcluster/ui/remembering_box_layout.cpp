#include "dxcluster/ui/remembering_box_layout.h"

namespace velmo
{

int RememberingBoxLayout::heightForWidth(int width) const
{
    return heightsFor(width).height;
}

int RememberingBoxLayout::minimumHeightForWidth(int width) const
{
    return heightsFor(width).minimumHeight;
}

void RememberingBoxLayout::invalidate()
{
    remembered_.fill({});
    QVBoxLayout::invalidate();
}

const RememberingBoxLayout::Heights& RememberingBoxLayout::heightsFor(int width) const
{
    for (const Heights& heights : remembered_) {
        if (heights.width == width)
            return heights;
    }
    Heights& slot = remembered_[next_];
    next_ = (next_ + 1) % remembered_.size();
    // The box layout keeps the figures of the last width it computed: take both while they are for
    // `width`. Its minimum asks the height again, which this slot then answers.
    slot = {width, QVBoxLayout::heightForWidth(width), 0};
    slot.minimumHeight = QVBoxLayout::minimumHeightForWidth(width);
    return slot;
}

} // namespace velmo
