#include "support/ui/focus_frame.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace velmo
{

namespace
{

// The frame itself: a child over the whole widget that lets the mouse through and draws only its edge.
class Frame : public QWidget
{
  public:
    explicit Frame(QWidget* target) : QWidget(target)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        // A ring in the highlight colour with a thin inner line in the highlighted-text colour, so it shows
        // on a plain background as on one filled with the highlight (a selected cycle button).
        QPainter painter(this);
        const QRectF edge = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(
            QPen(palette().color(QPalette::Highlight), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(edge);
        painter.setPen(QPen(palette().color(QPalette::HighlightedText), 1));
        painter.drawRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5));
    }
};

// Shows the frame while the widget holds the focus. The frame is made on the first focus only, since
// most widgets so marked (a row of cycle buttons) never get it.
class FrameOnFocus : public QObject
{
  public:
    explicit FrameOnFocus(QWidget* target) : QObject(target), target_(target)
    {
        target->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (byKeys(static_cast<QFocusEvent*>(event)->reason()))
                show();
            break;
        case QEvent::FocusOut:
            if (frame_ != nullptr)
                frame_->hide();
            break;
        case QEvent::Resize:
            if (frame_ != nullptr)
                frame_->setGeometry(target_->rect());
            break;
        default:
            break;
        }
        return false;
    }

  private:
    // As the style draws its focus ring: after a key moved the focus, never after a click.
    bool byKeys(Qt::FocusReason reason) const
    {
        if (reason == Qt::MouseFocusReason)
            return false;
        return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
               reason == Qt::ShortcutFocusReason ||
               target_->window()->testAttribute(Qt::WA_KeyboardFocusChange);
    }

    void show()
    {
        if (frame_ == nullptr)
            frame_ = new Frame(target_);
        frame_->setGeometry(target_->rect());
        frame_->raise(); // over the widget's own children (a scroll area's viewport)
        frame_->show();
    }

    QWidget* target_;
    QPointer<Frame> frame_;
};

} // namespace

void showFocusFrame(QWidget* widget)
{
    // Once per widget: a page may mark a control it keeps again when it rebuilds the rest.
    if (widget->property("showsFocusFrame").toBool())
        return;
    widget->setProperty("showsFocusFrame", true);
    new FrameOnFocus(widget);
}

bool showsFocusFrame(const QWidget* widget)
{
    return widget->property("showsFocusFrame").toBool();
}

} // namespace velmo
