#pragma once
// Every move of the keyboard focus, as a screen reader is told of each, from the helper's construction on:
// a redraw that hands the focus around shows as a burst of controls nobody chose, each of which a screen
// reader starts to speak, and what a control says when the focus arrives is what is heard then. A control
// that drops the focus to nothing (deleted, or inside a container being disabled) counts too: Qt tells the
// screen reader of that control again, so it is spoken once more.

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
    // Watches the controls of `window` (of every window when null); `describe` names them in `arrivals`.
    explicit FocusMoves(QWidget* window = nullptr, std::function<QString(QWidget*)> describe = spokenName)
        : window_(window), describe_(std::move(describe))
    {
        qApp->installEventFilter(this);
    }
    ~FocusMoves() override { qApp->removeEventFilter(this); }
    FocusMoves(const FocusMoves&) = delete;
    FocusMoves& operator=(const FocusMoves&) = delete;

    // Forgets the moves so far: what follows is what a change makes.
    void clear()
    {
        arrivals.clear();
        spokenOnArrival.clear();
    }

    // What a screen reader speaks of `widget`: its name and description.
    static QString spoken(QWidget* widget)
    {
        return spokenName(widget) + QStringLiteral(" / ") + widget->accessibleDescription();
    }

    QStringList arrivals;        // each control the focus came to ("<control> dropped" for a drop), in order
    QStringList spokenOnArrival; // what each was spoken as at that moment

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (window_ != nullptr && widget->window() != window_)
            return false;
        if (event->type() == QEvent::FocusIn) {
            arrivals << describe_(widget);
            spokenOnArrival << spoken(widget);
        }
        // The focus cleared, not moved on: the window holds no focus while its control hears of the loss.
        else if (event->type() == QEvent::FocusOut &&
                 static_cast<QFocusEvent*>(event)->reason() == Qt::OtherFocusReason &&
                 QApplication::focusWidget() == nullptr) {
            arrivals << describe_(widget) + QStringLiteral(" dropped");
            spokenOnArrival << spoken(widget);
        }
        return false;
    }

  private:
    QWidget* window_;
    std::function<QString(QWidget*)> describe_;
};

} // namespace velmo::test
