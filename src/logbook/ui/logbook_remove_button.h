#pragma once

#include "support/ui/accessible_action_button.h"

namespace velmo
{

// A row's Remove: while its contact's removal waits to be written it shows "Removing…" and says so, and a
// press does nothing. It stays enabled, so a focused one keeps the focus (a disabled button drops it), and
// its title is drawn, not set: setting a button's text tells its unchanged name again.
class LogbookRemoveButton : public AccessibleActionButton
{
    Q_OBJECT
  public:
    LogbookRemoveButton(std::function<void()> action, QWidget* parent);

    void setQueued(bool queued);
    bool queued() const { return queued_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool queued_ = false;
};

} // namespace velmo
