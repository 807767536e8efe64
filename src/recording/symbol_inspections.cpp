// Raw symbol inspections of one FT8 or FT4 position.
#include "recording/background_outcome.h"
#include "recording/digital_recording_workbench.h"
#include "support/guarded_background.h"

namespace velmo
{

void DigitalRecordingWorkbench::inspectSymbols(const FT8SyncResult& candidate)
{
    inspectSymbols(state.ft8, candidate);
}

void DigitalRecordingWorkbench::inspectSymbols(const FT4SyncResult& candidate)
{
    inspectSymbols(state.ft4, candidate);
}

template <typename Mode>
void DigitalRecordingWorkbench::inspectSymbols(ModeWorkspace<Mode>& w,
                                               const typename Mode::SyncResult& candidate)
{
    SymbolInspection<Mode>& symbols = w.symbols;
    // Gone with the page, as the leave drops an inspection.
    if (!state.wavURL || symbols.inProgress || pageGone<Mode>())
        return;
    // The new generation is given to manualWorkCurrent, and that check goes with the work to
    // runGuardedInBackground.
    symbols.generation += 1;
    const auto current = manualWorkCurrent<Mode>(symbols.generation);
    // The old inspection is cleared before work starts, so the page never shows it beside the new
    // inspecting status.
    symbols.inspection.reset();
    // While set, the early return above refuses a second inspection.
    symbols.inProgress = true;
    symbols.status = Mode::texts.inspecting;
    // The path is copied by value into the background lambda, which therefore does not read state.
    const std::filesystem::path url = *state.wavURL;
    runGuardedInBackground(
        this, current,
        [url, candidate] { return captureOutcome([&] { return Mode::inspect(url, candidate); }); },
        [this, &symbols](BackgroundOutcome<typename Mode::Inspection> outcome) {
            symbols.inProgress = false;
            if (outcome.error) {
                symbols.status = *outcome.error;
            } else {
                // The status is taken from outcome.value before the value is moved into the
                // inspection, which leaves outcome.value moved-from.
                symbols.status = Mode::inspectedStatus(outcome.value);
                symbols.inspection = std::move(outcome.value);
            }
            emit changed();
        });
    // Emitted at once, so the inspecting status and cleared inspection show before any result
    // comes back.
    emit changed();
}

} // namespace velmo
