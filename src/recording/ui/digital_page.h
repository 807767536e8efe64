#pragma once

#include "recording/recording_modes.h"
#include "recording/ui/mode_cards.h"
#include "support/ui/page.h"

#include <QVBoxLayout>
#include <functional>
#include <vector>

namespace velmo
{

class DigitalRecordingWorkbench;
class WAVAnalysisPanel;

// Cards of other subsystems that the page frame places: the live receive panel beside the decoded-cycle
// workspace, then the cards that come before the local WAV inspection (operating panels, the timing card,
// the audio card), in order.
struct DigitalPageCards {
    // The decoded-cycle workspace of the WAV file; the page frames it as a card.
    QWidget* workspace = nullptr;
    QWidget* livePanel = nullptr;
    // True: the live panel goes above the workspace (while cycles are captured), else below it.
    std::function<bool()> livePanelAbove;
    std::vector<QWidget*> beforeWAVInspection;
    // The page's appear, redraw and leave handlers of those cards.
    std::function<void()> appear;
    std::function<void()> refresh;
    std::function<void()> leave;
};

// The "FT8 / FT4" page: the header notice, the two receive panels, the other subsystems' cards and the
// local WAV workbench with the cards of each mode. It renders from the workbench's state; leaving it runs the
// workbench's leave handler.
class DigitalPage : public Page
{
    Q_OBJECT
  public:
    DigitalPage(DigitalRecordingWorkbench& workbench, DigitalPageCards cards = {}, QWidget* parent = nullptr);
    void appeared() override;
    void disappeared() override;

  protected:
    void redraw() override;

  private:
    void placeLivePanel();

    DigitalRecordingWorkbench& workbench_;
    DigitalPageCards cards_;
    QVBoxLayout* layout_;
    QWidget* workspaceCard_ = nullptr;
    WAVAnalysisPanel* analysis_;
    ModeCards<FT8RecordingMode> ft8_;
    ModeCards<FT4RecordingMode> ft4_;
};

} // namespace velmo
