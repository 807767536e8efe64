#pragma once

#include "support/ui/focus_keeper.h"
#include "support/ui/page.h"

#include <QTimer>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmo
{

class NetworkCheckController;
class WorkTitle;

// "Network Check": the radio's IPv4 address and the SSH greeting check of it.
class NetworkCheckPage : public Page
{
    Q_OBJECT
  public:
    NetworkCheckPage(NetworkCheckController& controller, QWidget* parent = nullptr);

  protected:
    void redraw() override;

  private:
    NetworkCheckController& controller_;
    QLineEdit* address_;
    QPushButton* check_;
    WorkTitle* checkTitle_; // "Checking…" only for a check that takes a moment
    QLabel* result_;
    // The check's working sentence shows once the check has run for a moment, as the button's title does:
    // an answer that follows at once would have it read as the answer told twice.
    QTimer resultDue_;
    std::optional<FocusHold> checkHold_; // the focus stays on Check SSH, switched off, while it runs
};

} // namespace velmo
