#pragma once
// The controls that take the keyboard focus while it is watched, in order. Each arrival is a focus change a
// screen reader is told of and starts to speak, so a redraw that hands the focus around shows here as a
// burst of names.

#include "focus_probe.h"

#include <QApplication>
#include <QEvent>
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

    // The spoken names of the controls that took the focus, in order.
    QStringList names;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType())
            names << spokenName(static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace velmo::test
