#pragma once

#include "support/ui/page.h"

namespace velmo
{

class CycleWaterfallCard;
class FT4SearchCard;
class FT4SymbolSection;
class FT4SyncCheckCard;
class FT8SearchResults;
class FT8SegmentSearchCard;
class FT8SymbolSection;
class FT8SyncCheckCard;
class DigitalRecordingWorkbench;
class WAVAnalysisPanel;
class WholeFileScanSection;

// The "FT8 / FT4" page: the header notice, the cycle waterfall and the local WAV workbench. It renders
// from the workbench's state; leaving it runs the workbench's leave handler.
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
    FT8SyncCheckCard* ft8Check_;
    FT4SyncCheckCard* ft4Check_;
    FT4SearchCard* ft4Search_;
    FT4SymbolSection* ft4Symbols_;
    FT8SegmentSearchCard* ft8Search_;
    FT8SearchResults* ft8Results_;
    FT8SymbolSection* ft8Symbols_;
    WholeFileScanSection* ft4Scan_;
    WholeFileScanSection* ft8Scan_;
};

} // namespace velmo
