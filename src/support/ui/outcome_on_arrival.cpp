#include "support/ui/outcome_on_arrival.h"
#include "support/ui/accessible_text.h"
#include "support/ui/told_once_per_turn.h"

#include <QAccessible>
#include <QEvent>
#include <QFocusEvent>
#include <QString>
#include <QWidget>

namespace velmo
{

namespace
{

// Stays with a control once it said an outcome, holding its own description while an outcome stands in.
class OutcomeOnArrival : public QObject
{
  public:
    explicit OutcomeOnArrival(QWidget* control) : QObject(control), control_(control)
    {
        setObjectName(QStringLiteral("outcomeOnArrival"));
    }

    void say(const Sentence& outcome)
    {
        if (!watching_) {
            if (!restoring_)
                own_ = control_->accessibleDescription();
            watching_ = true;
            control_->installEventFilter(this);
        }
        ++said_;
        stale_ = false;
        // Said while the last is still unread, it keeps that one before it if it is still true and says
        // something else: told alone, it would be read for both.
        const bool unheard =
            control_->accessibleDescription() == standing_.text() && ToldOncePerTurn::unread(control_, true);
        standing_.land(outcome, unheard);
        syncAccessibleDescription(control_, standing_.text());
    }

    void setOwn(const QString& description)
    {
        own_ = description;
        if (watching_) {
            control_->removeEventFilter(this);
            watching_ = false;
            stale_ = false;
        }
        ++said_;
        syncAccessibleDescription(control_, own_);
    }

    void keepOwn(const QString& description)
    {
        if (watching_ || restoring_)
            own_ = description;
        else
            syncAccessibleDescription(control_, description);
    }

    // Told on a control that is not the outcome's own: it stays its description while the focus rests there,
    // since a screen reader reads the text only when it takes the change, and goes as the focus leaves, so it
    // is not left as what this control says; the control's next arrival is heard with its own.
    void sayInPassing(const Sentence& outcome)
    {
        say(outcome);
        stale_ = true;
    }

    void markStale()
    {
        if (watching_)
            stale_ = true;
    }

    // `outcome` is no longer true: it goes from what the control says, and with the last of them its own
    // description comes back at once.
    void withdraw(const QString& outcome)
    {
        if (control_->accessibleDescription() != standing_.text() || !standing_.withdraw(outcome))
            return;
        if (!standing_.isEmpty()) {
            syncAccessibleDescription(control_, standing_.text());
            return;
        }
        if (!watching_ && !restoring_)
            return;
        if (watching_)
            control_->removeEventFilter(this);
        watching_ = false;
        stale_ = false;
        restoring_ = false;
        ++said_;
        syncAccessibleDescription(control_, own_);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A stale outcome goes as the focus comes back, before Qt tells the arrival: the control is heard
        // with its own description, not with the answer to an earlier press.
        if (event->type() == QEvent::FocusIn) {
            if (stale_)
                forget();
            return false;
        }
        // Another window or a menu taking the focus for a while is no leaving: it comes back here.
        if (event->type() != QEvent::FocusOut)
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        control_->removeEventFilter(this);
        watching_ = false;
        stale_ = false;
        restoring_ = true;
        // Once the focus has arrived elsewhere: a screen reader takes a change to the control it is still on
        // as something to say. An outcome given meanwhile stays.
        QMetaObject::invokeMethod(
            this,
            [this, said = said_] {
                restoring_ = false;
                if (said == said_)
                    syncAccessibleDescription(control_, own_);
            },
            Qt::QueuedConnection);
        return false;
    }

  private:
    void forget()
    {
        control_->removeEventFilter(this);
        watching_ = false;
        stale_ = false;
        ++said_;
        syncAccessibleDescription(control_, own_);
    }

    QWidget* control_;
    QString own_;
    bool watching_ = false;  // for the focus leaving
    bool stale_ = false;     // a new action on the control has begun since the outcome said
    bool restoring_ = false; // the own description comes back on the next turn
    quint64 said_ = 0;       // outcomes given so far
    LineSentences standing_; // what the last outcomes made the description
};

// The control's holder, once it has said an outcome; else none.
OutcomeOnArrival* holderOf(QWidget* control)
{
    return control->findChild<OutcomeOnArrival*>(QStringLiteral("outcomeOnArrival"),
                                                 Qt::FindDirectChildrenOnly);
}

OutcomeOnArrival* heldBy(QWidget* control)
{
    OutcomeOnArrival* holder = holderOf(control);
    return holder != nullptr ? holder : new OutcomeOnArrival(control);
}

} // namespace

void sayOutcomeOnArrival(QWidget* control, const Sentence& outcome)
{
    OutcomeOnArrival* holder = heldBy(control);
    holder->say(outcome);
}

void sayOutcomeInPassing(QWidget* control, const Sentence& outcome)
{
    const QString before = control->accessibleDescription();
    OutcomeOnArrival* holder = heldBy(control);
    holder->sayInPassing(outcome);
    if (control->accessibleDescription() == before) {
        QAccessibleEvent told(control, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&told);
    }
}

void markOutcomeStale(QWidget* control)
{
    if (OutcomeOnArrival* holder = holderOf(control))
        holder->markStale();
}

void withdrawOutcome(QWidget* control, const QString& outcome)
{
    if (OutcomeOnArrival* holder = holderOf(control))
        holder->withdraw(outcome);
}

void setOwnDescription(QWidget* control, const QString& description)
{
    if (OutcomeOnArrival* holder = holderOf(control))
        holder->setOwn(description);
    else
        syncAccessibleDescription(control, description);
}

void keepOwnDescription(QWidget* control, const QString& description)
{
    if (OutcomeOnArrival* holder = holderOf(control))
        holder->keepOwn(description);
    else
        syncAccessibleDescription(control, description);
}

void tellAnew(QWidget* line)
{
    QAccessibleEvent told(line, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&told);
}

void StatusLineOutcomes::redrawn(QWidget* line, const QString& text, bool unheard)
{
    const bool same = text == shown_;
    shown_ = text;
    if (unheard && same && line != nullptr)
        tellAnew(line);
}

void sayOutcomeInPlace(QWidget* control, const Sentence& outcome)
{
    const QString before = control->accessibleDescription();
    sayOutcomeOnArrival(control, outcome);
    if (control->accessibleDescription() == before) {
        QAccessibleEvent told(control, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&told);
    }
}

} // namespace velmo
