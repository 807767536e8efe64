#pragma once

#include "recording/ui/scan_section.h"
#include "recording/ui/segment_search_card.h"
#include "recording/ui/symbol_section.h"
#include "recording/ui/sync_check_card.h"

namespace velmo
{

class DigitalRecordingWorkbench;

// The cards of one mode's workspace. The page places them in its own order; a new panel of a mode joins
// here and in ModeCards::refresh.
template <typename Mode> struct ModeCards {
    explicit ModeCards(DigitalRecordingWorkbench& workbench)
        : check(new SyncCheckCard<Mode>(workbench)), search(new SegmentSearchCard<Mode>(workbench)),
          results(new SearchResults<Mode>(workbench)), scan(new WholeFileScanSection<Mode>(workbench)),
          symbols(new SymbolSection<Mode>(workbench))
    {
        results->setFocusFallback(search->searchButton());
    }

    void refresh()
    {
        check->refresh();
        search->refresh();
        results->refresh();
        scan->refresh();
        symbols->refresh();
    }

    SyncCheckCard<Mode>* check;
    SegmentSearchCard<Mode>* search;
    SearchResults<Mode>* results;
    WholeFileScanSection<Mode>* scan;
    SymbolSection<Mode>* symbols;
};

} // namespace velmo
