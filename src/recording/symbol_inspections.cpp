// Raw symbol inspections of one FT8 or FT4 position.
#include "ft8/batch/ft4_candidate_batch.h"
#include "ft8/codec/ft8_message_unpacker.h"
#include "ft8/codec/ldpc_decoder.h"
#include "ft8/codec/single_bit_repair.h"
#include "ft8/symbols/symbol_file_entries.h"
#include "recording/background_outcome.h"
#include "recording/digital_recording_workbench.h"
#include "support/background.h"

namespace velmo
{

namespace
{
struct FT8Inspection {
    FT8SymbolDecisions decisions;
    std::optional<FT8SingleBitRepairResult> repair;
    std::optional<FT8LDPCDecodeResult> decode;
    std::optional<FT8MessageUnpackResult> message;
};
} // namespace

void DigitalRecordingWorkbench::inspectFT8Symbols(const FT8SyncResult& candidate)
{
    DigitalPageState& s = state;
    if (!s.wavURL || s.ft8SymbolInProgress)
        return;
    s.ft8SymbolGeneration += 1;
    const std::int64_t inspection = s.ft8SymbolGeneration;
    const std::int64_t analysis = s.wavAnalysisGeneration;
    s.ft8SymbolDecisions.reset();
    s.ft8SingleBitRepair.reset();
    s.ft8LDPCDecode.reset();
    s.ft8MessageUnpack.reset();
    s.ft8SymbolInProgress = true;
    s.ft8SymbolStatus = "Inspecting 58 raw payload symbols in the local WAV…";
    const std::filesystem::path url = *s.wavURL;
    runInBackground(
        this,
        [url, candidate] {
            return captureOutcome([&] {
                FT8Inspection result;
                result.decisions = WAVSignalAnalyzer::ft8PayloadSymbols(url, candidate);
                result.decode =
                    FT8LDPCDecoder::decode(result.decisions.hardBits, result.decisions.bitEvidenceDB, 0.4);
                if (result.decode && result.decode->validatedCodeword)
                    result.message = FT8MessageUnpacker::unpack(*result.decode->validatedCodeword);
                result.repair = FT8SingleBitRepair::inspect(result.decisions.hardBits);
                return result;
            });
        },
        [this, inspection, analysis](BackgroundOutcome<FT8Inspection> outcome) {
            DigitalPageState& s = state;
            if (s.wavAnalysisGeneration != analysis || s.ft8SymbolGeneration != inspection)
                return;
            s.ft8SymbolInProgress = false;
            if (outcome.error) {
                s.ft8SymbolStatus = *outcome.error;
            } else {
                const FT8SymbolDecisions& d = outcome.value.decisions;
                s.ft8SymbolStatus =
                    QString::asprintf("Raw decisions at %.3f s, %.2f Hz, channel %d. No decoded message.",
                                      d.startSeconds, d.baseFrequencyHz, d.channelNumber);
                s.ft8SymbolDecisions = std::move(outcome.value.decisions);
                s.ft8SingleBitRepair = std::move(outcome.value.repair);
                s.ft8LDPCDecode = std::move(outcome.value.decode);
                s.ft8MessageUnpack = std::move(outcome.value.message);
            }
            emit changed();
        });
    emit changed();
}

void DigitalRecordingWorkbench::clearFT8SymbolDecisions()
{
    DigitalPageState& s = state;
    s.ft8SymbolGeneration += 1;
    s.ft8SymbolDecisions.reset();
    s.ft8SingleBitRepair.reset();
    s.ft8LDPCDecode.reset();
    s.ft8MessageUnpack.reset();
    s.ft8SymbolInProgress = false;
    s.ft8SymbolStatus.clear();
}

void DigitalRecordingWorkbench::inspectFT4Symbols(const FT4SyncResult& candidate)
{
    DigitalPageState& s = state;
    if (!s.wavURL || s.ft4SymbolInProgress)
        return;
    s.ft4SymbolGeneration += 1;
    const std::int64_t inspection = s.ft4SymbolGeneration;
    const std::int64_t analysis = s.wavAnalysisGeneration;
    s.ft4Inspection.reset();
    s.ft4SymbolInProgress = true;
    s.ft4SymbolStatus = "Inspecting 87 raw FT4 payload symbols in the local WAV…";
    const std::filesystem::path url = *s.wavURL;
    runInBackground(
        this,
        [url, candidate] {
            return captureOutcome([&] {
                const FT4SymbolDecisions decisions = WAVSignalAnalyzer::ft4PayloadSymbols(url, candidate);
                std::optional<FT4CandidateInspection> result = FT4CandidateInspector::inspect(decisions);
                if (!result)
                    throw WAVAnalysisFailure(WAVAnalysisError::invalidSamples);
                return std::move(*result);
            });
        },
        [this, inspection, analysis](BackgroundOutcome<FT4CandidateInspection> outcome) {
            DigitalPageState& s = state;
            if (s.wavAnalysisGeneration != analysis || s.ft4SymbolGeneration != inspection || !pageShown())
                return;
            s.ft4SymbolInProgress = false;
            if (outcome.error) {
                s.ft4SymbolStatus = *outcome.error;
            } else {
                const FT4SymbolDecisions& d = outcome.value.decisions;
                s.ft4SymbolStatus =
                    QString::asprintf("Raw FT4 channel decisions at %.3f s, %.2f Hz, channel %d.",
                                      d.startSeconds, d.baseFrequencyHz, d.channelNumber);
                s.ft4Inspection = std::move(outcome.value);
            }
            emit changed();
        });
    emit changed();
}

void DigitalRecordingWorkbench::clearFT4SymbolDecisions()
{
    DigitalPageState& s = state;
    s.ft4SymbolGeneration += 1;
    s.ft4Inspection.reset();
    s.ft4SymbolStatus.clear();
    s.ft4SymbolInProgress = false;
}

} // namespace velmo
