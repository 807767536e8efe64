/*
 * Supplies the fixed texts and widget object names that the shared mode cards read for FT8 and for
 * FT4, through two explicit specializations of cardTexts. Each specialization builds one
 * ModeCardTexts table in a function-local static and returns a reference to it. Most fields are
 * literals. The too-short warning and the search and scan captions are computed from the mode's
 * protocol length and from the search and scan limit constants. A card that needs a text calls
 * cardTexts<Mode>() with its own mode type and reads the field, so both modes share one card
 * class.
 */
#include "recording/ui/mode_card_texts.h"

#include "ft8/scan/ft4_recording_scan.h"
#include "ft8/scan/ft8_recording_scan.h"
#include "ft8/sync/ft4_sync_search.h"
#include "ft8/sync/ft8_sync_search.h"
#include "recording/recording_modes.h"

namespace velmo
{

namespace
{
// Formats the mode's minimum signal length with two decimals, so a length of 2.5 prints as "2.50".
// Because it reads Mode::protocol, it only compiles for mode types that carry a protocol with
// signalSeconds.
template <typename Mode> QString tooShortText()
{
    return QString::asprintf("At least %.2f seconds of audio are needed for this check.",
                             Mode::protocol.signalSeconds);
}
} // namespace

// The table is a function-local static, so it is built once, on the first call, and C++ makes that
// first initialization thread-safe. Every later call returns the same object, so callers may keep
// the reference for the life of the program.
template <> const ModeCardTexts& cardTexts<FT8RecordingMode>()
{
    // Designated initializers have to follow the member order declared in ModeCardTexts, so a new
    // field must be added here in that same order. The computed fields (checkTooShort,
    // searchCaption and scanCaption) are evaluated only once, when this static is first built. In
    // searchCaption, .arg() replaces %1 with FT8SyncSearch::maximumResults.
    static const ModeCardTexts texts{
        .checkTitle = "FT8 synchronization candidate",
        .checkCaption =
            "Enter an approximate signal start and lowest of its eight audio tones. This checks the "
            "three known Costas patterns in this local WAV. It does not decode a message or prove a "
            "radio source.",
        .startObject = "ft8CandidateStart",
        .baseObject = "ft8BaseFrequency",
        .checkButton = "Check FT8 sync pattern",
        .checkObject = "checkFT8Sync",
        .checkTooShort = tooShortText<FT8RecordingMode>(),
        .checkStatusObject = "ft8SyncStatus",
        .checkSentenceObject = "ft8SyncSentence",
        .checkSentence = "Expected tone strongest in %d of %d measurable sync symbols (21 total). Mean "
                         "advantage: %.1f dB. Channel %d.",
        .checkNothingMeasured =
            "No measurable audio was found at the eight entered tones in the 21 sync positions.",
        .checkNote =
            "A matching pattern is only a candidate. Full FT8 decoding requires symbol decisions, error "
            "correction and message validation.",
        .inspectCheckedButton = "Inspect raw symbols at this position",
        .searchTitle = "Search FT8 sync candidates",
        .searchCaption = QString("Search up to 15 seconds of this WAV. The program checks at most %1 timing "
                                 "candidates and shows messages only after CRC and parity agree. A timing "
                                 "pattern alone is not a decoded message.")
                             .arg(FT8SyncSearch::maximumResults),
        .segmentObject = "ft8SearchSegment",
        .searchButton = "Search and decode local WAV",
        .searchDescription = "Search the selected local WAV segment for FT8 messages",
        .searchObject = "searchFT8",
        .searchStatusObject = "ft8SearchStatus",
        .scanTitle = "Scan entire local WAV",
        .scanCaption = QString("Check consecutive 15-second sections from the start of this file. At most %1 "
                               "sections are read; signals crossing a section boundary may be missed.")
                           .arg(FT8RecordingScan::maximumSegments),
        .scanButton = "Scan whole WAV for FT8",
        .scanDescription = "Scan the selected local WAV for FT8 messages",
        .scanObject = "scanFT8",
        .stopButton = "Stop scan",
        .stopObject = "stopFT8",
        .preparingName = "Preparing FT8 whole-file scan",
        .progressName = "FT8 whole-file scan progress",
        .scanStatusObject = "ft8RecordingStatus",
        .resultsObject = "ft8WholeFileResults",
        .resultsTitle = "Whole-file results (%1)",
        .saveButton = "Save FT8 result report",
        .saveObject = "saveFT8Report",
        .saveDescription = "Saves validated FT8 messages and file-relative times to a local JSON file.",
        .reportNote =
            "JSON report: validated messages and times relative to the selected WAV. Hash hints remain "
            "unverified.",
        .reportStatusObject = "ft8ReportStatus",
        .symbolStatusObject = "ft8SymbolStatus",
        .symbolGroupTitle = "Raw FT8 symbol decisions — unverified",
        .symbolsUnderDivider = false,
    };
    // Returns a reference to the static, not a copy. Callers read the texts in place.
    return texts;
}

// Mirrors the FT8 table field for field, in the same member order, with FT4 wording and limits.
// The captions take FT4SyncSearch::maximumResults and FT4RecordingScan::maximumSegments.
template <> const ModeCardTexts& cardTexts<FT4RecordingMode>()
{
    // symbolsUnderDivider is true only here. By the rule in the header, this puts the FT4 symbol
    // inspection under a divider and shows it only while it has content. The FT8 table sets it
    // false.
    static const ModeCardTexts texts{
        .checkTitle = "FT4 synchronization candidate",
        .checkCaption =
            "Enter an approximate start and lowest of four audio tones. This checks the four "
            "published Costas arrays in the local WAV; inspect a candidate to validate its payload.",
        .startObject = "ft4CandidateStart",
        .baseObject = "ft4BaseFrequency",
        .checkButton = "Check FT4 sync pattern",
        .checkObject = "checkFT4Sync",
        .checkTooShort = tooShortText<FT4RecordingMode>(),
        .checkStatusObject = "ft4SyncStatus",
        .checkSentenceObject = "",
        .checkSentence = "Expected tone strongest in %d of %d measurable FT4 sync symbols (16 total). Mean "
                         "advantage: %.1f dB. Channel %d.",
        .checkNothingMeasured = "No measurable audio was found at the four entered tones in the 16 FT4 sync "
                                "positions.",
        .checkNote =
            "A timing pattern is only a candidate. Inspect its symbols to check CRC and parity before "
            "showing supported message text.",
        .inspectCheckedButton = "Inspect 87 raw FT4 symbols",
        .searchTitle = "Search FT4 sync candidates",
        .searchCaption =
            QString("Search up to 7.5 seconds of this WAV. At most %1 FT4 positions are checked; "
                    "readable messages require CRC and parity validation.")
                .arg(FT4SyncSearch::maximumResults),
        .segmentObject = "ft4SearchSegment",
        .searchButton = "Search and decode FT4",
        .searchDescription = "Search the selected local WAV segment for FT4 messages",
        .searchObject = "searchFT4",
        .searchStatusObject = "ft4SearchStatus",
        .scanTitle = "Scan entire local WAV for FT4",
        .scanCaption = QString("Check consecutive 7.5-second sections from the start of this file, up to %1 "
                               "sections. Signals crossing a section boundary may be missed.")
                           .arg(FT4RecordingScan::maximumSegments),
        .scanButton = "Scan whole WAV for FT4",
        .scanDescription = "Scan the selected local WAV for FT4 messages",
        .scanObject = "scanFT4",
        .stopButton = "Stop FT4 scan",
        .stopObject = "stopFT4",
        .preparingName = "Preparing FT4 whole-file scan",
        .progressName = "FT4 whole-file scan progress",
        .scanStatusObject = "ft4RecordingStatus",
        .resultsObject = "ft4WholeFileResults",
        .resultsTitle = "Whole-file FT4 results (%1)",
        .saveButton = "Save FT4 result report",
        .saveObject = "saveFT4Report",
        .saveDescription = "Saves validated FT4 messages and file-relative times to a local JSON file.",
        .reportNote =
            "JSON report: validated messages and times relative to the selected WAV. The filename does "
            "not verify the source file's contents.",
        .reportStatusObject = "ft4ReportStatus",
        .symbolStatusObject = "ft4SymbolStatus",
        .symbolGroupTitle = "Raw FT4 channel decisions — unverified",
        .symbolsUnderDivider = true,
    };
    // Returns the same static FT4 table on every call, as the FT8 specialization does.
    return texts;
}

} // namespace velmo
