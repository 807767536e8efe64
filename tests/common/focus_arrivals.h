#pragma once
// The controls that take the keyboard focus while it is watched, in order. Each arrival is a focus change a
// screen reader is told of and starts to speak, so a redraw that hands the focus around shows here as a
// burst of names. A control that drops the focus to nothing (deleted, or inside a container being disabled)
// counts too: Qt tells the screen reader of that control again, so it is spoken once more.

#include "focus_probe.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QStringList>

namespace velmo::test
{

class FocusArrivals : public QObject
{
  public:
    FocusArrivals() { qApp->installEventFilter(this); }
    ~FocusArrivals() override { qApp->removeEventFilter(this); }
    FocusArrivals(const FocusArrivals&) = delete;
    FocusArrivals& operator=(const FocusArrivals&) = delete;

    // The spoken names of the controls that took the focus (or dropped it: "<name> dropped"), in order.
    QStringList names;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::FocusIn)
            names << spokenName(widget);
        // The focus cleared, not moved on: the window holds no focus while its control hears of the loss.
        else if (event->type() == QEvent::FocusOut &&
                 static_cast<QFocusEvent*>(event)->reason() == Qt::OtherFocusReason &&
                 QApplication::focusWidget() == nullptr)
            names << spokenName(widget) + QStringLiteral(" dropped");
        return false;
    }
};

} // namespace velmo::test
