/*
 * Paints the radio's screenshot, or a placeholder when there is none, into a widget whose height
 * follows its width. setImage stores the frame and asks for a new layout only when the frame's
 * size changes. heightForWidth and sizeHint derive the height from the frame's aspect ratio, which
 * is 5 : 3 without a frame. shownRect fits that ratio into the widget, and paintEvent draws into
 * that area clipped to rounded corners.
 */
#include "maintenance/ui/radio_screen_view.h"

#include "support/ui/accessible_text.h"
#include "support/ui/symbols.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

namespace velmo
{

namespace
{
constexpr int widestPicture = 800;
constexpr double cornerRadius = 7;
const QString placeholderText = QStringLiteral("No screen image captured");

// Without a frame, the 5 : 3 ratio gives layout and the placeholder a fixed shape. The width
// returned is never zero, so the division in heightForWidth stays defined.
QSizeF aspect(const QImage& image)
{
    return image.isNull() ? QSizeF(5, 3) : QSizeF(image.size());
}
} // namespace

RadioScreenView::RadioScreenView(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMaximumWidth(widestPicture);
    setAccessibleName(placeholderText);
}

void RadioScreenView::setImage(const QImage& image)
{
    // The sizes are compared before the assignment. Only a new size changes heightForWidth, so a
    // frame of the same size just repaints.
    const bool sizeChanged = image.size() != image_.size();
    image_ = image;
    syncAccessibleName(this, image_.isNull() ? placeholderText
                                             : QStringLiteral("Current X6100 display screenshot"));
    if (sizeChanged)
        updateGeometry();
    update();
}

int RadioScreenView::heightForWidth(int width) const
{
    const QSizeF ratio = aspect(image_);
    // The width is capped at 800, the same as the maximum width, and the result is rounded to
    // nearest. For an 800×480 frame, a width of 1000 gives 800 × 480 / 800 + 0.5, which is 480.
    return int(std::min(width, widestPicture) * ratio.height() / ratio.width() + 0.5);
}

QSize RadioScreenView::sizeHint() const
{
    return {widestPicture, heightForWidth(widestPicture)};
}

QRectF RadioScreenView::shownRect() const
{
    // This is the largest box of the frame's ratio that fits in the widget, placed at x 0 and
    // centred vertically. For an 800×480 frame in a 400×400 widget it is 400×240 with its top at
    // 80.
    const QSizeF fitted = aspect(image_).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF(0, (height() - fitted.height()) / 2), fitted);
}

void RadioScreenView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = shownRect();
    QPainterPath rounded;
    rounded.addRoundedRect(area, cornerRadius, cornerRadius);
    painter.fillPath(rounded, Qt::black);
    // Clipping to the rounded path keeps the image's corners inside the black rounded fill.
    painter.setClipPath(rounded);
    if (!image_.isNull()) {
        // Nearest neighbour: the radio's pixels stay sharp at any size.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(area, image_);
        return;
    }
    painter.setPen(Qt::gray);
    QFont captionFont = font();
    QFont titleFont = font();
    titleFont.setPointSizeF(font().pointSizeF() * 2.3);
    const QIcon icon = symbolIcon(QStringLiteral("display"));
    // The icon is as tall as one line of the enlarged title font. The icon, a 10-pixel gap and the
    // caption form a column centred in the shown area.
    const int iconSize = QFontMetrics(titleFont).height();
    const int textHeight = QFontMetrics(captionFont).height();
    const double columnHeight = iconSize + 10 + textHeight;
    const double top = area.center().y() - columnHeight / 2;
    // A missing symbol leaves only the caption, still placed as if the icon were there.
    if (!icon.isNull()) {
        const QRect iconRect(int(area.center().x() - iconSize / 2.0), int(top), iconSize, iconSize);
        icon.paint(&painter, iconRect, Qt::AlignCenter, QIcon::Disabled);
    }
    painter.setFont(captionFont);
    painter.drawText(QRectF(area.left(), top + iconSize + 10, area.width(), textHeight), Qt::AlignCenter,
                     placeholderText);
}

} // namespace velmo
