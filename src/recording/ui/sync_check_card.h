#pragma once

#include "support/ui/focus_keeper.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace velmo
{

class DigitalRecordingWorkbench;

// "FT8 synchronization candidate" or "FT4 synchronization candidate": one typed position checked against
// the mode's sync patterns, with the button that inspects its symbols.
template <typename Mode> class SyncCheckCard : public QWidget
{
  public:
    explicit SyncCheckCard(DigitalRecordingWorkbench& workbench, QWidget* parent = nullptr);
    void refresh();

  private:
    DigitalRecordingWorkbench& workbench_;
    QLineEdit* start_;
    QLineEdit* base_;
    QPushButton* check_;
    QProgressBar* progress_;
    QLabel* tooShort_;
    QLabel* status_;
    QWidget* result_;
    QLabel* resultSentence_;
    QPushButton* inspect_;
    FocusWaitsForWork checkFocus_;
};

} // namespace velmo
