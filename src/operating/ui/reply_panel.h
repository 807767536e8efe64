// The reply planner panel of the FT8 / FT4 page: own call, grid and report, the draft for the chosen
// message with focus and release, and the notebook of the followed contact. Drafts text only.
#pragma once

#include "support/ui/page.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace velmo
{

class DigitalOperatingController;

class ReplyPanel : public Page
{
    Q_OBJECT
  public:
    explicit ReplyPanel(DigitalOperatingController& operating, QWidget* parent = nullptr);

  protected:
    void redraw() override;

  private:
    DigitalOperatingController& operating_;
    QLineEdit* ownCall_;
    QLineEdit* ownGrid_;
    QLineEdit* report_;
    QLabel* ownFieldsNotSaved_;
    QLabel* selected_;
    QWidget* draft_;
    QLabel* stage_;
    QLabel* text_;
    QLabel* reason_;
    QPushButton* focus_;
    QPushButton* release_;
    QWidget* locked_;
    QLabel* lockedText_;
    QPushButton* releaseLocked_;
    QLabel* noDraft_;
    QWidget* notebook_;
    QLabel* notebookTitle_;
    QLabel* trackerStatus_;
    QLabel* counts_;
    QPushButton* markSent_;
    QLabel* marksReached_;
};

} // namespace velmo
