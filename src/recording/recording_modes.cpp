/*
 * Implements the two mode descriptors that the workbench's templates call as Mode::check,
 * Mode::search, Mode::decode, Mode::scan, Mode::inspect and the status builders. Each entry
 * forwards to the engine's analyzer, batch, scan or report builder. The FT8 and FT4 blocks must
 * keep matching signatures, because the templated actions compile the same calls against both. The
 * status texts come first, then the FT8 entries, then the FT4 entries. FT8 builds its symbol
 * inspection here from four engine steps, while FT4 hands the decisions to its inspector and turns
 * an empty answer into a thrown failure.
 */
#include "recording/recording_modes.h"

#include "ft8/audio/wav_analysis_error.h"
#include "ft8/report/digital_decode_report_builder.h"
#include "ft8/symbols/symbol_file_entries.h"
#include "ft8/sync/sync_file_entries.h"

namespace velmo
{

// Aggregate initialisation is positional, so each string must stay in the order of the fields of
// RecordingModeTexts; a swapped pair would compile and show the wrong text.
const RecordingModeTexts FT8RecordingMode::texts{
    "FT8",
    "0.5",
    "Checking 21 FT8 synchronization symbols in the local WAV…",
    "Candidate changed. Select Check FT8 sync pattern again.",
    "Searching and checking a bounded local WAV segment…",
    "Segment changed. Select Search and decode local WAV again.",
    "Scanning consecutive sections of the selected local WAV…",
    "local WAV",
    "Scan stopped after ",
    "Whole-file FT8 scan finished for ",
    "Scan stopped because this page was closed.",
    "Search stopped because this page was closed.",
    "Check stopped because this page was closed.",
    "Inspecting 58 raw payload symbols in the local WAV…",
};

// sectionWord is "FT4" here, so progress reads "… FT4 sections…", where FT8's reads "… local WAV
// sections…".
const RecordingModeTexts FT4RecordingMode::texts{
    "FT4",
    "0.48",
    "Checking 16 FT4 synchronization symbols in the local WAV…",
    "Candidate changed. Select Check FT4 sync pattern again.",
    "Searching and checking bounded FT4 positions in the local WAV…",
    "Segment changed. Select Search and decode FT4 again.",
    "Scanning consecutive FT4 sections of the selected local WAV…",
    "FT4",
    "FT4 scan stopped after ",
    "Whole-file FT4 scan finished for ",
    "FT4 scan stopped because this page was closed.",
    "Search stopped because this page was closed.",
    "Check stopped because this page was closed.",
    "Inspecting 87 raw FT4 payload symbols in the local WAV…",
};

// FT8

FT8SyncResult FT8RecordingMode::check(const std::filesystem::path& file, double start, double base)
{
    return WAVSignalAnalyzer::ft8SyncCandidate(file, start, base);
}

FT8SyncSearchSummary FT8RecordingMode::search(const std::filesystem::path& file, double segmentStart)
{
    return WAVSignalAnalyzer::searchFT8Sync(file, segmentStart);
}

// Decodes exactly the candidates the search just found. The workbench runs this right after
// search() in the same background task.
FT8CandidateBatchSummary FT8RecordingMode::decode(const std::filesystem::path& file,
                                                  const FT8SyncSearchSummary& summary)
{
    return FT8CandidateBatch::inspect(file, summary.candidates);
}

FT8RecordingScanResult FT8RecordingMode::scan(const std::filesystem::path& file,
                                              const FT8ScanCancellation& token,
                                              const RecordingScanProgress& progress)
{
    // The caller's stop token and progress callback go through unchanged.
    return FT8RecordingScan::scan(file, token, std::nullopt, progress);
}

FT8SymbolInspection FT8RecordingMode::inspect(const std::filesystem::path& file,
                                              const FT8SyncResult& candidate)
{
    FT8SymbolInspection result;
    // The raw decisions come first; the decoder and the repair both read their hard bits.
    result.decisions = WAVSignalAnalyzer::ft8PayloadSymbols(file, candidate);
    result.decode = FT8LDPCDecoder::decode(result.decisions.hardBits, result.decisions.bitEvidenceDB, 0.4);
    // A message is unpacked only when the decoder returned a result with a validated codeword;
    // otherwise message stays empty.
    if (result.decode && result.decode->validatedCodeword)
        result.message = FT8MessageUnpacker::unpack(*result.decode->validatedCodeword);
    // The repair runs on the hard bits whether or not the decoder succeeded, so the details can
    // show both.
    result.repair = FT8SingleBitRepair::inspect(result.decisions.hardBits);
    return result;
}

QString FT8RecordingMode::searchedStatus(const FT8SyncSearchSummary& summary, const QString& fileName)
{
    // For a segment starting at 15 s that lasts 15 s in night.wav, this gives "Searched
    // 15.00–30.00 s of night.wav."
    return QString::asprintf("Searched %.2f–%.2f s of %s.", summary.segmentStartSeconds,
                             summary.segmentStartSeconds + summary.segmentDurationSeconds,
                             fileName.toUtf8().constData());
}

QString FT8RecordingMode::inspectedStatus(const FT8SymbolInspection& inspection)
{
    const FT8SymbolDecisions& d = inspection.decisions;
    return QString::asprintf("Raw decisions at %.3f s, %.2f Hz, channel %d. No decoded message.",
                             d.startSeconds, d.baseFrequencyHz, d.channelNumber);
}

std::vector<DetailLine> FT8RecordingMode::detailLines(const FT8SymbolInspection& inspection)
{
    // All four parts are passed, including the empty optionals, so the detail lines can say which
    // steps produced nothing.
    return ft8SymbolDetailLines(inspection.decisions, inspection.repair, inspection.decode,
                                inspection.message);
}

DigitalDecodeReport FT8RecordingMode::report(const FT8RecordingScanResult& result,
                                             const std::string& sourceName, const std::string& appVersion,
                                             std::chrono::system_clock::time_point now)
{
    return DigitalDecodeReportBuilder::ft8(result, sourceName, appVersion, now);
}

// FT4

FT4SyncResult FT4RecordingMode::check(const std::filesystem::path& file, double start, double base)
{
    return WAVSignalAnalyzer::ft4SyncCandidate(file, start, base);
}

FT4SyncSearchSummary FT4RecordingMode::search(const std::filesystem::path& file, double segmentStart)
{
    return WAVSignalAnalyzer::searchFT4Sync(file, segmentStart);
}

FT4CandidateBatchSummary FT4RecordingMode::decode(const std::filesystem::path& file,
                                                  const FT4SyncSearchSummary& summary)
{
    return FT4CandidateBatch::inspect(file, summary.candidates);
}

FT4RecordingScanResult FT4RecordingMode::scan(const std::filesystem::path& file,
                                              const FT4ScanCancellation& token,
                                              const RecordingScanProgress& progress)
{
    return FT4RecordingScan::scan(file, token, std::nullopt, progress);
}

FT4CandidateInspection FT4RecordingMode::inspect(const std::filesystem::path& file,
                                                 const FT4SyncResult& candidate)
{
    // Unlike FT8, the decoding and repair here are left to FT4CandidateInspector, which works from
    // the decisions alone.
    const FT4SymbolDecisions decisions = WAVSignalAnalyzer::ft4PayloadSymbols(file, candidate);
    std::optional<FT4CandidateInspection> result = FT4CandidateInspector::inspect(decisions);
    // Inspection is not optional in the descriptor's signature, so an inspector that finds nothing
    // is reported as a thrown WAVAnalysisFailure instead.
    if (!result)
        throw WAVAnalysisFailure(WAVAnalysisError::invalidSamples);
    return std::move(*result);
}

QString FT4RecordingMode::searchedStatus(const FT4SyncSearchSummary& summary, const QString& fileName)
{
    // FT4 also counts the candidates. For example, a start of 7.5 s, a duration of 7.5 s and three
    // candidates give "Searched 7.50–15.00 s of night.wav; 3 candidate(s)."
    return QString::asprintf("Searched %.2f–%.2f s of %s; %d candidate(s).", summary.segmentStartSeconds,
                             summary.segmentStartSeconds + summary.segmentDurationSeconds,
                             fileName.toUtf8().constData(), static_cast<int>(summary.candidates.size()));
}

QString FT4RecordingMode::inspectedStatus(const FT4CandidateInspection& inspection)
{
    const FT4SymbolDecisions& d = inspection.decisions;
    return QString::asprintf("Raw FT4 channel decisions at %.3f s, %.2f Hz, channel %d.", d.startSeconds,
                             d.baseFrequencyHz, d.channelNumber);
}

std::vector<DetailLine> FT4RecordingMode::detailLines(const FT4CandidateInspection& inspection)
{
    // The whole inspection is passed, because FT4's details come from one inspector result rather
    // than separate parts.
    return ft4SymbolDetailLines(inspection);
}

DigitalDecodeReport FT4RecordingMode::report(const FT4RecordingScanResult& result,
                                             const std::string& sourceName, const std::string& appVersion,
                                             std::chrono::system_clock::time_point now)
{
    return DigitalDecodeReportBuilder::ft4(result, sourceName, appVersion, now);
}

} // namespace velmo
