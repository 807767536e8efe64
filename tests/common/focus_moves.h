#pragma once
// Every move of the keyboard focus in one window, as a screen reader is told of each: a burst through
// controls nobody chose is heard stop by stop, and so is the name a control has when the focus arrives.

#include "focus_probe.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace velmo::test
{

class FocusMoves : public QObject
{
  public:
    // `describe` names a control in the lists below.
    FocusMoves(QWidget* window, std::function<QString(QWidget*)> describe)
        : window_(window), describe_(std::move(describe))
    {
    }
    ~FocusMoves() override { qApp->removeEventFilter(this); }
    FocusMoves(const FocusMoves&) = delete;
    FocusMoves& operator=(const FocusMoves&) = delete;

    // Records from now on.
    void start() { qApp->installEventFilter(this); }

    // What a screen reader speaks of `widget`: its name and description.
    static QString spoken(QWidget* widget)
    {
        return spokenName(widget) + QStringLiteral(" / ") + widget->accessibleDescription();
    }

    QStringList arrivals;        // each control the focus came to, in order
    QStringList spokenOnArrival; // what each was spoken as at that moment

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != window_)
            return false;
        if (event->type() == QEvent::FocusIn) {
            arrivals << describe_(widget);
            spokenOnArrival << spoken(widget);
        }
        // The focus taken to nowhere: Qt tells a screen reader of the control that lost it as if it came
        // to it again.
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() == Qt::OtherFocusReason &&
            QApplication::focusWidget() == nullptr) {
            arrivals << QStringLiteral("cleared from ") + describe_(widget);
            spokenOnArrival << spoken(widget);
        }
        return false;
    }

  private:
    QWidget* window_;
    std::function<QString(QWidget*)> describe_;
};

} // namespace velmo::test
