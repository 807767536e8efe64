#pragma once

#include "support/ui/focus_keeper.h"
#include "support/ui/outcome_on_press.h"

#include <QWidget>
#include <cstdint>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmo
{

class AccessibleActionButton;
class DigitalRecordingWorkbench;
class DisclosureGroup;
class WorkTitle;

// "Scan entire local WAV" (FT8) or "Scan entire local WAV for FT4": the scan and Stop buttons, progress,
// status, the readable messages of the last result and its report button. A long recording gives
// hundreds of rows, so they are built only inside the open group and only when the result changes.
template <typename Mode> class WholeFileScanSection : public QWidget
{
  public:
    explicit WholeFileScanSection(DigitalRecordingWorkbench& workbench, QWidget* parent = nullptr);
    void refresh();

  private:
    void refreshResults();
    void buildRows();

    DigitalRecordingWorkbench& workbench_;
    QLabel* heading_;
    AccessibleActionButton* scan_;
    QPushButton* stop_;
    QProgressBar* preparing_;
    QProgressBar* progress_;
    QLabel* status_;
    FocusWaitsForWork scanFocus_;
    QWidget* results_;
    QLabel* counts_;
    QLabel* failures_;
    DisclosureGroup* messages_;
    QLabel* reportStatus_;
    WorkTitle* saveTitle_;
    // A save pressed while the last one is under way is told so on the button.
    OutcomeOnPress saveOutcome_;
    // The result the rows were built from, and their inspect buttons, enabled together.
    std::uint64_t rowsSerial_ = 0;
    bool rowsBuilt_ = false;
    std::vector<AccessibleActionButton*> inspectButtons_;
    bool inspectEnabled_ = true;
};

} // namespace velmo
