#pragma once

#include "digital/scanned_cycles.h"
#include "recording/recording_modes.h"
#include "support/line_sentences.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velmo
{

// One mode's share of the recording workbench: the check of a typed position, the segment search with
// its batch decoding, the whole-file scan and the raw symbol inspection. Each part resets on its own; a
// new file resets them all but keeps the typed texts. Generation counters only ever grow by one, so a
// reset also turns away deliveries of work started before it.
template <typename Mode> struct SyncCheck {
    QString startText = Mode::texts.defaultStart;
    QString baseText = "1000";
    std::optional<typename Mode::SyncResult> result;
    QString status;
    bool inProgress = false;
    std::int64_t generation = 0;

    void reset()
    {
        result.reset();
        status.clear();
        inProgress = false;
        generation += 1;
    }
};

// The mode is busy (inProgress) while a segment search or a whole-file scan runs; both count on the same
// generation, so either one turns the other's deliveries away.
template <typename Mode> struct SegmentSearch {
    QString segmentText = "0";
    std::optional<typename Mode::SearchSummary> summary;
    std::optional<typename Mode::BatchSummary> batch;
    QString status;
    bool inProgress = false;
    std::int64_t generation = 0;

    void reset()
    {
        summary.reset();
        batch.reset();
        status.clear();
        inProgress = false;
        generation += 1;
    }
};

template <typename Mode> struct WholeFileScan {
    // Changed only through showResult() and dropResult(), whose serial tells views when to rebuild rows.
    std::optional<typename Mode::ScanResult> result;
    // The result's segments as decoded cycles, made once as it is shown: what the cycle workspace and the
    // operating panels read. Empty without a result.
    std::vector<LiveDigitalDecodedCycle> cycles;
    std::uint64_t resultSerial = 0;
    QString status;
    int progress = 0;
    int total = 0;
    // The running scan's stop token, shared with the scan; its identity tells scans apart.
    std::shared_ptr<typename Mode::Cancellation> cancellation;
    // What the last save of the report came to, or that one is still under way.
    Sentence reportStatus;

    void showResult(typename Mode::ScanResult&& scanned)
    {
        result = std::move(scanned);
        cycles = decodedCycles(*result);
        resultSerial += 1;
    }
    void dropResult()
    {
        result.reset();
        cycles.clear();
        resultSerial += 1;
    }
    bool running() const { return cancellation != nullptr; }
    bool stopping() const { return cancellation && cancellation->isCancelled(); }
    void cancel()
    {
        if (cancellation)
            cancellation->cancel();
        cancellation.reset();
    }
    void reset()
    {
        cancel();
        dropResult();
        status.clear();
        progress = 0;
        total = 0;
        reportStatus = {};
    }
};

template <typename Mode> struct SymbolInspection {
    std::optional<typename Mode::Inspection> inspection;
    QString status;
    bool inProgress = false;
    std::int64_t generation = 0;

    void reset()
    {
        generation += 1;
        inspection.reset();
        status.clear();
        inProgress = false;
    }
};

template <typename Mode> struct ModeWorkspace {
    using RecordingMode = Mode;

    SyncCheck<Mode> check;
    SegmentSearch<Mode> search;
    WholeFileScan<Mode> scan;
    SymbolInspection<Mode> symbols;

    // What a new file choice leaves of this mode: its typed texts.
    void reset()
    {
        check.reset();
        search.reset();
        scan.reset();
        symbols.reset();
    }
};

} // namespace velmo
