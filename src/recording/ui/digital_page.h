#pragma once

#include "support/ui/page.h"

namespace velmo
{

class CycleWaterfallCard;
class DigitalRecordingWorkbench;
class WAVAnalysisPanel;

// The "FT8 / FT4" page: the header notice, the cycle waterfall and the local WAV workbench. It renders
// from the workbench's state; leaving it runs the workbench's leave handler.
class DigitalPage : public Page
{
    Q_OBJECT
  public:
    explicit DigitalPage(DigitalRecordingWorkbench& workbench, QWidget* parent = nullptr);
    void refresh() override;
    void disappeared();

  private:
    DigitalRecordingWorkbench& workbench_;
    CycleWaterfallCard* waterfall_;
    QWidget* waterfallCard_;
    WAVAnalysisPanel* analysis_;
};

} // namespace velmo
