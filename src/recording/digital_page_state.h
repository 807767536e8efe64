#pragma once

#include "ft8/audio/wav_frequency_map.h"
#include "ft8/audio/wav_signal_summary.h"
#include "ft8/audio/wav_spectrum_analyzer.h"
#include "ft8/audio/wav_waterfall_analyzer.h"
#include "ft8/batch/ft4_candidate_batch.h"
#include "ft8/batch/ft8_candidate_batch.h"
#include "ft8/codec/ft8_message_unpacker.h"
#include "ft8/codec/ldpc_decoder.h"
#include "ft8/codec/single_bit_repair.h"
#include "ft8/scan/ft4_recording_scan.h"
#include "ft8/scan/ft8_recording_scan.h"
#include "ft8/symbols/payload_symbols.h"
#include "ft8/sync/ft4_sync_search.h"
#include "ft8/sync/ft8_sync_search.h"
#include "ft8/sync/sync_result.h"
#include "ft8/protocol/digital_slot_mode.h"

#include <QString>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace velmo
{

// The window fields of the recording side of the FT8 / FT4 page, in declaration order. Plain view state
// of one window, read and written on the GUI thread only; generation counters only ever grow by one.
struct DigitalPageState {
    std::optional<WAVSignalSummary> wavSummary;
    std::optional<std::filesystem::path> wavURL;
    std::optional<WAVWaterfall> waterfall;
    QString waterfallStatus = "Choose a local WAV file to see its waterfall.";
    bool waterfallInProgress = false;
    std::int64_t waterfallGeneration = 0;
    std::optional<WAVSpectrumSnapshot> wavSpectrum;
    std::optional<WAVFrequencyMap> wavFrequencyMap;
    double selectedSpectrumStart = 0.0;
    QString spectrumStatus;
    bool spectrumInProgress = false;
    QString frequencyMapStatus;
    bool frequencyMapInProgress = false;
    QString ft8CandidateStartText = "0.5";
    QString ft8BaseFrequencyText = "1000";
    std::optional<FT8SyncResult> ft8SyncResult;
    QString ft8SyncStatus;
    bool ft8SyncInProgress = false;
    QString ft4CandidateStartText = "0.48";
    QString ft4BaseFrequencyText = "1000";
    std::optional<FT4SyncResult> ft4SyncResult;
    QString ft4SyncStatus;
    bool ft4SyncInProgress = false;
    std::int64_t ft4SyncGeneration = 0;
    QString ft4SearchSegmentText = "0";
    std::optional<FT4SyncSearchSummary> ft4SearchSummary;
    std::optional<FT4CandidateBatchSummary> ft4BatchSummary;
    QString ft4SearchStatus;
    bool ft4SearchInProgress = false;
    std::int64_t ft4SearchGeneration = 0;
    std::optional<FT4RecordingScanResult> ft4RecordingResult;
    QString ft4RecordingStatus;
    int ft4RecordingProgress = 0;
    int ft4RecordingTotal = 0;
    // The running scan's stop token, shared with the scan; its identity tells scans apart.
    std::shared_ptr<FT4ScanCancellation> ft4ScanCancellation;
    QString ft4ReportStatus;
    std::optional<FT4CandidateInspection> ft4Inspection;
    QString ft4SymbolStatus;
    bool ft4SymbolInProgress = false;
    std::int64_t ft4SymbolGeneration = 0;
    QString ft8SearchSegmentText = "0";
    std::optional<FT8SyncSearchSummary> ft8SearchSummary;
    std::optional<FT8CandidateBatchSummary> ft8BatchSummary;
    QString ft8SearchStatus;
    bool ft8SearchInProgress = false;
    std::int64_t ft8SearchGeneration = 0;
    std::optional<FT8RecordingScanResult> ft8RecordingResult;
    QString ft8RecordingStatus;
    int ft8RecordingProgress = 0;
    int ft8RecordingTotal = 0;
    std::shared_ptr<FT8ScanCancellation> ft8ScanCancellation;
    QString ft8ReportStatus;
    std::optional<FT8SymbolDecisions> ft8SymbolDecisions;
    std::optional<FT8SingleBitRepairResult> ft8SingleBitRepair;
    std::optional<FT8LDPCDecodeResult> ft8LDPCDecode;
    std::optional<FT8MessageUnpackResult> ft8MessageUnpack;
    QString ft8SymbolStatus;
    bool ft8SymbolInProgress = false;
    std::int64_t ft8SymbolGeneration = 0;
    QString wavFileName;
    QString wavStatus = "Choose a local WAV file to inspect its audio level.";
    bool wavAnalysisInProgress = false;
    std::int64_t wavAnalysisGeneration = 0;

    // Fields of the decoded-cycle workspace that the file choice and the waterfall use.
    DigitalSlotMode waterfallMode = DigitalSlotMode::ft8;
    int waterfallCycle = 0;
};

} // namespace velmo
