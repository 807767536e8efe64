#include "dxcluster/ui/row_divider.h"

#include <QPainter>

namespace velmo
{

RowDivider::RowDivider(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Plain);
    QPalette faint = palette();
    faint.setColor(QPalette::WindowText, QColor(128, 128, 128, 60));
    setPalette(faint);
}

void RowDivider::paintEvent(QPaintEvent*)
{
    // Where a plain frame's pen covers: the whole width, centred on the middle row, at any pixel ratio.
    QPainter painter(this);
    const qreal line = lineWidth();
    painter.fillRect(QRectF(0, height() / 2 - line / 2, width(), line),
                     palette().color(QPalette::WindowText));
}

} // namespace velmo
