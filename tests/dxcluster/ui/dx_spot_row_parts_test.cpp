// The spot row's two shortcuts against what Qt's own parts give: the remembered heights of its layout and
// the divider's filled line.
#include "dxcluster/ui/remembering_box_layout.h"
#include "dxcluster/ui/row_divider.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

// A row's shape: a wrapped comment over a button, with a faint line; `Layout` is the kind of its column.
template <typename Layout> struct Row {
    Row()
    {
        auto* column = new Layout(&widget);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        comment = new QLabel(&widget);
        comment->setWordWrap(true);
        comment->setTextFormat(Qt::PlainText);
        column->addWidget(comment);
        column->addWidget(new QPushButton("Find in Logbook", &widget));
        column->addWidget(new RowDivider(&widget));
        layout = column;
    }
    QWidget widget;
    QLabel* comment;
    QLayout* layout;
};

TEST(RememberingBoxLayout, AnswersAsAPlainBoxLayoutThroughChanges)
{
    Row<RememberingBoxLayout> remembering;
    Row<QVBoxLayout> plain;
    const QStringList comments = {
        "FT8 -12 dB", "",
        "CW 599 up 2 QSX 14025.5, listening for Q-prefix stations only, long comment from a busy node",
        "USB 59 loud \u00e9\u00e8 \u4e2d\u6587 \u0645\u0631\u062d\u0628\u0627 wrapped text in several "
        "scripts"};
    // As many widths as the layout remembers, so each change meets figures of the state before it.
    const int widths[] = {579, 222, 172, 40};
    for (const QString& text : comments) {
        for (const bool hidden : {false, true}) {
            for (auto* label : {remembering.comment, plain.comment}) {
                label->setText(text);
                label->setHidden(hidden);
            }
            for (const int width : widths) {
                SCOPED_TRACE(QString("%1 hidden %2 width %3").arg(text).arg(hidden).arg(width).toStdString());
                // The minimum first: the box layout's own figures are then of another width.
                EXPECT_EQ(remembering.layout->minimumHeightForWidth(width),
                          plain.layout->minimumHeightForWidth(width));
                EXPECT_EQ(remembering.layout->heightForWidth(width), plain.layout->heightForWidth(width));
                EXPECT_EQ(remembering.layout->totalHeightForWidth(width),
                          plain.layout->totalHeightForWidth(width));
            }
        }
    }
    // A bigger font changes every height.
    QFont large = plain.comment->font();
    large.setPointSizeF(large.pointSizeF() * 2);
    remembering.comment->setFont(large);
    plain.comment->setFont(large);
    for (const int width : widths)
        EXPECT_EQ(remembering.layout->heightForWidth(width), plain.layout->heightForWidth(width)) << width;
}

// The divider as drawn, and the same settings drawn by a plain frame.
QImage drawn(QFrame& frame, const QSize& size, const QColor& background, qreal ratio)
{
    frame.resize(size);
    QImage image((QSizeF(size + QSize(10, 6)) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    frame.render(&image, QPoint(4, 3), {}, QWidget::DrawChildren);
    return image;
}

TEST(RowDivider, FillsThePixelsAPlainFrameLineStrokes)
{
    for (const QSize size : {QSize(808, 3), QSize(579, 3), QSize(1, 3), QSize(300, 4), QSize(300, 7)}) {
        for (const QColor background : {QColor(Qt::white), QColor(40, 40, 40), QColor(0, 0, 0, 0)}) {
            for (const qreal ratio : {1.0, 1.5, 2.0}) {
                RowDivider divider;
                QFrame frame;
                frame.setFrameShape(QFrame::HLine);
                frame.setFrameShadow(QFrame::Plain);
                frame.setPalette(divider.palette());
                EXPECT_EQ(drawn(divider, size, background, ratio), drawn(frame, size, background, ratio))
                    << size.width() << "x" << size.height() << " " << background.name().toStdString() << " "
                    << ratio;
            }
        }
    }
}

} // namespace
} // namespace velmo
