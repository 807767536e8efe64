#pragma once

#include "support/ui/accessible_action_button.h"

namespace velmo
{

// Edit and Remove of a contact row. Its short title is drawn, not set as the button's text: Qt tells a text
// set as a change of name, and a screen reader reads the name when it hears of a change, so the title set as
// the row is built and the contact's name set as it is filled would be heard as the same name twice. Its
// name is only ever the contact's ("Edit contact K1ABC at …").
//
// While its action waits (a removal queued behind other writes) it shows `waitingTitle` and says so as its
// description; its action starts nothing then, and a press is told so. It stays enabled, so a focused one
// keeps the focus (a disabled button drops it).
class LogbookRowButton : public AccessibleActionButton
{
    Q_OBJECT
    // What the button shows.
    Q_PROPERTY(QString title READ title)
  public:
    LogbookRowButton(const QString& title, const QString& waitingTitle, std::function<void()> action,
                     QWidget* parent);

    QString title() const { return waiting_ ? waitingTitle_ : title_; }
    void setWaiting(bool waiting);
    bool waiting() const { return waiting_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString title_;
    QString waitingTitle_;
    bool waiting_ = false;
};

} // namespace velmo
