#pragma once

// The two modes of the recording workbench, described once each: the engine's types and entries for the
// mode, the workbench's status texts and the few rules in which FT8 and FT4 differ on the page. The
// workspace (mode_workspace.h), the actions and the cards are written once over these descriptors.

#include "ft8/batch/ft4_candidate_batch.h"
#include "ft8/batch/ft8_candidate_batch.h"
#include "ft8/codec/ft8_message_unpacker.h"
#include "ft8/codec/ldpc_decoder.h"
#include "ft8/codec/single_bit_repair.h"
#include "ft8/protocol/digital_mode_protocol.h"
#include "ft8/report/digital_decode_report.h"
#include "ft8/scan/ft4_recording_scan.h"
#include "ft8/scan/ft8_recording_scan.h"
#include "ft8/symbols/payload_symbols.h"
#include "ft8/sync/ft4_sync_search.h"
#include "ft8/sync/ft8_sync_search.h"
#include "ft8/sync/sync_result.h"
#include "recording/symbol_detail_lines.h"

#include <QString>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmo
{

// The status texts of one mode's workspace.
struct RecordingModeTexts {
    const char* name;               // "FT8"
    const char* defaultStart;       // the start field's first text
    const char* checking;           // while a typed position is checked
    const char* candidateChanged;   // after an edit of the start or base field
    const char* searching;          // while a segment is searched
    const char* segmentChanged;     // after an edit of the segment field
    const char* scanning;           // when a whole-file scan starts
    const char* sectionWord;        // "Checked 1 of 4 <word> sections…"
    const char* scanStopped;        // "<text>3 section(s); partial results are shown."
    const char* scanFinished;       // "<text>night.wav."
    const char* scanStoppedByLeave; // the page closed under a running scan
    const char* searchStoppedByLeave;
    const char* checkStoppedByLeave; // in a mode whose manual work ends with the page
    const char* inspecting;          // while payload symbols are inspected
};

// An FT8 symbol inspection: the raw decisions and what the repair, decoder and unpacker made of them.
struct FT8SymbolInspection {
    FT8SymbolDecisions decisions;
    std::optional<FT8SingleBitRepairResult> repair;
    std::optional<FT8LDPCDecodeResult> decode;
    std::optional<FT8MessageUnpackResult> message;
};

struct FT8RecordingMode {
    static constexpr const DigitalModeProtocol& protocol = ft8Protocol;
    using SyncResult = FT8SyncResult;
    using SearchSummary = FT8SyncSearchSummary;
    using BatchSummary = FT8CandidateBatchSummary;
    using ValidatedCandidate = FT8ValidatedCandidate;
    using ScanResult = FT8RecordingScanResult;
    using Cancellation = FT8ScanCancellation;
    using Inspection = FT8SymbolInspection;

    // A running check and a running search or scan exclude each other.
    static constexpr bool checkAndSearchExclusive = true;
    // Checks, searches and inspections deliver even after the page was left.
    static constexpr bool manualWorkEndsWithPage = false;
    // A new search drops the shown symbol inspection.
    static constexpr bool searchClearsInspection = true;
    // The symbols of a checked position may be inspected even when no sync symbol was measured.
    static constexpr bool inspectionNeedsMeasuredSync = false;

    static const RecordingModeTexts texts;

    static SyncResult check(const std::filesystem::path& file, double start, double base);
    static SearchSummary search(const std::filesystem::path& file, double segmentStart);
    static BatchSummary decode(const std::filesystem::path& file, const SearchSummary& summary);
    static ScanResult scan(const std::filesystem::path& file, const Cancellation& token,
                           const RecordingScanProgress& progress);
    static Inspection inspect(const std::filesystem::path& file, const SyncResult& candidate);

    static QString searchedStatus(const SearchSummary& summary, const QString& fileName);
    static QString inspectedStatus(const Inspection& inspection);
    static std::vector<DetailLine> detailLines(const Inspection& inspection);
    static DigitalDecodeReport report(const ScanResult& result, const std::string& sourceName,
                                      const std::string& appVersion,
                                      std::chrono::system_clock::time_point now);
};

struct FT4RecordingMode {
    static constexpr const DigitalModeProtocol& protocol = ft4Protocol;
    using SyncResult = FT4SyncResult;
    using SearchSummary = FT4SyncSearchSummary;
    using BatchSummary = FT4CandidateBatchSummary;
    using ValidatedCandidate = FT4ValidatedCandidate;
    using ScanResult = FT4RecordingScanResult;
    using Cancellation = FT4ScanCancellation;
    using Inspection = FT4CandidateInspection;

    static constexpr bool checkAndSearchExclusive = false;
    // Leaving the page ends checks and inspections, and their late deliveries are dropped.
    static constexpr bool manualWorkEndsWithPage = true;
    static constexpr bool searchClearsInspection = false;
    static constexpr bool inspectionNeedsMeasuredSync = true;

    static const RecordingModeTexts texts;

    static SyncResult check(const std::filesystem::path& file, double start, double base);
    static SearchSummary search(const std::filesystem::path& file, double segmentStart);
    static BatchSummary decode(const std::filesystem::path& file, const SearchSummary& summary);
    static ScanResult scan(const std::filesystem::path& file, const Cancellation& token,
                           const RecordingScanProgress& progress);
    static Inspection inspect(const std::filesystem::path& file, const SyncResult& candidate);

    static QString searchedStatus(const SearchSummary& summary, const QString& fileName);
    static QString inspectedStatus(const Inspection& inspection);
    static std::vector<DetailLine> detailLines(const Inspection& inspection);
    static DigitalDecodeReport report(const ScanResult& result, const std::string& sourceName,
                                      const std::string& appVersion,
                                      std::chrono::system_clock::time_point now);
};

} // namespace velmo
