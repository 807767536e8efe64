// The decoded-cycle workspace of the FT8 / FT4 page: a local WAV recording as a row of FT8 or FT4 decode
// cycles, the selected cycle's waterfall with its message dots and the Rx cursor, the whole-file decode, and
// the cycle's message lists. Holds nothing of its own: everything is drawn from the window state, the
// cycles through the page's shared cycle view.
#pragma once

#include "digital/ui/cycle_activity_column.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/page.h"

class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;

namespace velmo
{

class CycleWorkspaceView;
class DigitalRecordingWorkbench;

class CycleWorkspaceCard : public Page
{
    Q_OBJECT
  public:
    // `rowActions` are the reply and logbook actions of the message rows; the card adds the choice of the
    // receive frequency.
    CycleWorkspaceCard(DigitalRecordingWorkbench& workbench, CycleMessageActions rowActions,
                       QWidget* parent = nullptr);

  protected:
    void redraw() override;

  private:
    DigitalRecordingWorkbench& workbench_;
    QLabel* heading_;
    QPushButton* open_;
    QButtonGroup* modes_;
    QProgressBar* analysing_;
    QLabel* fileLine_;
    QLabel* noCycle_;
    CycleWorkspaceView* cycles_;
    QLabel* caption_;
    QLabel* waterfallStatus_;
    QPushButton* decode_;
    QProgressBar* working_;
    QLabel* scanStatus_;
    FocusWaitsForWork workFocus_; // the file button while a file is analysed, Decode while a scan runs
    QLabel* messagesHeading_;
    QLabel* rxNote_;
};

} // namespace velmo
