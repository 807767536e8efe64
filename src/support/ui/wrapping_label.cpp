#include "support/ui/wrapping_label.h"

#include <QEvent>

namespace velmo
{

WrappingLabel::WrappingLabel(QWidget* parent) : QLabel(parent) {}

WrappingLabel::Measured WrappingLabel::current() const
{
    return {text(),
            font(),
            textFormat(),
            alignment(),
            textInteractionFlags(),
            layoutDirection(),
            contentsMargins(),
            margin(),
            indent(),
            wordWrap()};
}

void WrappingLabel::forget() const
{
    heights_.fill({});
}

int WrappingLabel::heightForWidth(int width) const
{
    // A label showing a picture or a film measures it, not a text.
    if (text().isEmpty() || width < 0)
        return QLabel::heightForWidth(width);
    if (Measured now = current(); now != measured_) {
        measured_ = std::move(now);
        forget();
    }
    for (const Height& kept : heights_)
        if (kept.width == width)
            return kept.height;
    const int height = QLabel::heightForWidth(width);
    heights_[next_] = {width, height};
    next_ = (next_ + 1) % heights_.size();
    return height;
}

bool WrappingLabel::event(QEvent* event)
{
    // What changes the text's metrics without changing the font asked for: a style, a screen.
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::ScreenChangeInternal:
    case QEvent::Polish:
        forget();
        break;
    default:
        break;
    }
    return QLabel::event(event);
}

} // namespace velmo
