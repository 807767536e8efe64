#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace velmo
{

class AccessibleActionButton;
class DigitalRecordingWorkbench;
class DisclosureGroup;

// "Scan entire local WAV" (FT8) or "Scan entire local WAV for FT4": the scan and Stop buttons, progress,
// status, the readable messages of the last result and its report button.
class WholeFileScanSection : public QWidget
{
    Q_OBJECT
  public:
    WholeFileScanSection(DigitalRecordingWorkbench& workbench, bool ft4, QWidget* parent = nullptr);
    void refresh();

  private:
    void refreshResults();

    DigitalRecordingWorkbench& workbench_;
    const bool ft4_;
    AccessibleActionButton* scan_;
    QPushButton* stop_;
    QProgressBar* preparing_;
    QProgressBar* progress_;
    QLabel* status_;
    QWidget* results_;
    QLabel* counts_;
    QLabel* failures_;
    DisclosureGroup* messages_;
    QLabel* reportStatus_;
};

} // namespace velmo
