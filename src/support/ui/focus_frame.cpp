#include "support/ui/focus_frame.h"

#include "support/ui/focus_in_view.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QList>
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

const char* const framedProperty = "showsFocusFrame";

// How far a label's frame stands out of it: a frame inside would cover the edges of its letters.
constexpr int labelRingOutset = 3;

// Shows the frame while the widget holds the focus. The frame is made on the first focus only, since
// most widgets so marked (a row of cycle buttons) never get it.
class FrameOnFocus : public QObject
{
  public:
    explicit FrameOnFocus(QWidget* target)
        : QObject(target), target_(target), outside_(qobject_cast<QLabel*>(target) != nullptr)
    {
        target->installEventFilter(this);
    }
    ~FrameOnFocus() override
    {
        // A label's frame belongs to an ancestor, which may outlive the label.
        if (outside_)
            delete frame_;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (watched == target_ && byKeys(static_cast<QFocusEvent*>(event)->reason()))
                show();
            break;
        case QEvent::FocusOut:
        case QEvent::Hide:
            if (watched == target_)
                hide();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (frame_ != nullptr && frame_->isVisible())
                frame_->setGeometry(frameGeometry());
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

    QRect ringAround(const QWidget* host) const
    {
        return QRect(target_->mapTo(host, QPoint(0, 0)), target_->size())
            .adjusted(-labelRingOutset, -labelRingOutset, labelRingOutset, labelRingOutset);
    }

    // A label is ringed from outside, in the nearest ancestor that shows the whole ring (a heading often
    // touches the edges of its own parent); any other widget inside its own rectangle.
    QWidget* host() const
    {
        if (!outside_)
            return target_;
        QWidget* host = target_->parentWidget();
        while (host != nullptr && !host->isWindow() && !host->rect().contains(ringAround(host)))
            host = host->parentWidget();
        return host != nullptr ? host : target_;
    }

    QRect frameGeometry() const
    {
        if (frame_ == nullptr || frame_->parentWidget() == target_)
            return target_->rect();
        return ringAround(frame_->parentWidget());
    }

    void show()
    {
        // Placed where the control ends up, before the focus move is told: the layouts a redraw asked for
        // (a button row after a probe) run first, as they do for a focus move at rest.
        layOutNow(target_);
        QWidget* on = host();
        if (frame_ == nullptr)
            frame_ = new Frame(on);
        else if (frame_->parentWidget() != on)
            frame_->setParent(on);
        // The ring follows the label as it or any widget between it and the ring's host moves.
        for (QWidget* w = target_->parentWidget(); w != nullptr && w != on; w = w->parentWidget()) {
            w->installEventFilter(this);
            watched_ << w;
        }
        frame_->setGeometry(frameGeometry());
        frame_->raise(); // over the host's other children (a scroll area's viewport)
        frame_->show();
    }

    void hide()
    {
        for (QWidget* w : std::as_const(watched_))
            if (w != nullptr)
                w->removeEventFilter(this);
        watched_.clear();
        if (frame_ != nullptr)
            frame_->hide();
    }

    QWidget* target_;
    const bool outside_;
    QPointer<Frame> frame_;
    QList<QPointer<QWidget>> watched_;
};

} // namespace

void showFocusFrame(QWidget* widget)
{
    // Once per widget: a page may mark a control it keeps again when it rebuilds the rest.
    if (showsFocusFrame(widget))
        return;
    widget->setProperty(framedProperty, true);
    new FrameOnFocus(widget);
}

bool showsFocusFrame(const QWidget* widget)
{
    return widget->property(framedProperty).toBool();
}

} // namespace velmo
