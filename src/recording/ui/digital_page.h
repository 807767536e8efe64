#pragma once

#include "recording/recording_modes.h"
#include "recording/ui/mode_cards.h"
#include "support/ui/page.h"

#include <functional>

class QFrame;
class QVBoxLayout;

namespace velmo
{

class DigitalRecordingWorkbench;
class WAVAnalysisPanel;

// The operating panels the window puts on the FT8 / FT4 page; each redraws with the page and any may be
// absent. The two receive panels draw their own cards; the page frames the hunt and reply panels.
struct DigitalPagePanels {
    Page* live = nullptr;      // live receive
    Page* workspace = nullptr; // decoded-cycle workspace of the WAV file
    Page* hunt = nullptr;
    Page* reply = nullptr;
    // True while live capture is on or no WAV file is chosen: the live panel then stands first.
    std::function<bool()> liveFirst;
};

// The "FT8 / FT4" page: the header notice, the receive panels, the hunt and reply panels, then the local
// WAV workbench with the cards of each mode. It renders from the workbench's state; leaving it runs the
// workbench's leave handler.
class DigitalPage : public Page
{
    Q_OBJECT
  public:
    explicit DigitalPage(DigitalRecordingWorkbench& workbench, DigitalPagePanels panels = {},
                         QWidget* parent = nullptr);
    void refresh() override;
    void disappeared() override;

  private:
    void orderReceivePanels();

    DigitalRecordingWorkbench& workbench_;
    DigitalPagePanels panels_;
    QVBoxLayout* layout_;
    QFrame* workspaceCard_ = nullptr;
    WAVAnalysisPanel* analysis_;
    ModeCards<FT8RecordingMode> ft8_;
    ModeCards<FT4RecordingMode> ft4_;
};

} // namespace velmo
