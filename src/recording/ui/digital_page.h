#pragma once

#include "recording/recording_modes.h"
#include "recording/ui/mode_cards.h"
#include "support/ui/page.h"

namespace velmo
{

class CycleWaterfallCard;
class DigitalRecordingWorkbench;
class WAVAnalysisPanel;

// The "FT8 / FT4" page: the header notice, the cycle waterfall and the local WAV workbench with the cards
// of each mode. It renders from the workbench's state; leaving it runs the workbench's leave handler.
class DigitalPage : public Page
{
    Q_OBJECT
  public:
    explicit DigitalPage(DigitalRecordingWorkbench& workbench, QWidget* parent = nullptr);
    void refresh() override;
    void disappeared() override;

  private:
    DigitalRecordingWorkbench& workbench_;
    CycleWaterfallCard* waterfall_;
    QWidget* waterfallCard_;
    WAVAnalysisPanel* analysis_;
    ModeCards<FT8RecordingMode> ft8_;
    ModeCards<FT4RecordingMode> ft4_;
};

} // namespace velmo
