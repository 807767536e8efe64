#include "ft8/symbols/symbol_analyzer.h"
#include "ft8/symbols/symbol_file_entries.h"
#include "ft8/sync/ft4_sync_analyzer.h"
#include "ft8/sync/ft8_sync_analyzer.h"
#include "ft8/sync/ft8_sync_search.h"

#include <cmath>

namespace velmo::WAVSignalAnalyzer
{
namespace
{

[[noreturn]] void refuse(WAVAnalysisError error)
{
    throw WAVAnalysisFailure(error);
}

bool placementAccepted(const WAVAudioFile& file, double start, double earliest, double base,
                       double topOffsetHz, int channel)
{
    const double rate = file.sampleRate();
    const double top = base + topOffsetHz;
    return std::abs(rate - std::round(rate)) < 0.001 && std::isfinite(start) && start >= earliest &&
           start <= static_cast<double>(file.frames()) / rate && std::isfinite(base) && base >= 200 &&
           top < std::min(rate / 2, 4000.0) && channel >= 1 && channel <= file.channels();
}

} // namespace

FT8SymbolDecisions ft8PayloadSymbols(const std::filesystem::path& path, const FT8SyncResult& candidate)
{
    WAVAudioFile file = WAVAudioFile::openValidated(path);
    if (!placementAccepted(file, candidate.startSeconds, -FT8SyncSearch::edgePaddingSeconds,
                           candidate.baseFrequencyHz, 7 * FT8SyncAnalyzer::toneSpacingHz,
                           candidate.channelNumber))
        refuse(WAVAnalysisError::invalidFT8Candidate);

    const double rate = file.sampleRate();
    const long long frames = file.frames();
    const long long n = std::llround(FT8SyncAnalyzer::symbolSeconds * rate);
    const long long span = FT8SyncAnalyzer::symbolCount * n;
    const long long startFrame = std::llround(candidate.startSeconds * rate);
    const auto tailFrames = static_cast<long long>(std::trunc(FT8SyncSearch::tailPaddingSeconds * rate));
    if (frames + tailFrames < startFrame + span)
        refuse(WAVAnalysisError::invalidFT8Candidate);
    const long long leading = std::max(0LL, -startFrame);
    const long long readStart = std::max(startFrame, 0LL);
    const long long readCount = std::min(frames - readStart, span - leading);
    if (readCount < 1)
        refuse(WAVAnalysisError::invalidFT8Candidate);

    const WAVChannelSamples channels = file.readFrames(readStart, readCount);
    const auto& chosen = channels.at(static_cast<std::size_t>(candidate.channelNumber - 1));
    // Audio before the file and after its end reads as silence.
    std::vector<float> samples(static_cast<std::size_t>(span), 0.0f);
    std::copy(chosen.begin(), chosen.end(), samples.begin() + leading);

    const auto decisions = FT8SymbolAnalyzer::inspect(samples, rate, 0, candidate.baseFrequencyHz);
    if (!decisions)
        refuse(WAVAnalysisError::invalidSamples);
    return decisions->withLocation(candidate.startSeconds, candidate.channelNumber);
}

FT4SymbolDecisions ft4PayloadSymbols(const std::filesystem::path& path, const FT4SyncResult& candidate)
{
    WAVAudioFile file = WAVAudioFile::openValidated(path);
    if (!placementAccepted(file, candidate.startSeconds, 0, candidate.baseFrequencyHz,
                           3 * FT4SyncAnalyzer::toneSpacingHz, candidate.channelNumber))
        refuse(WAVAnalysisError::invalidFT4Candidate);

    const double rate = file.sampleRate();
    const long long n = std::llround(FT4SyncAnalyzer::symbolSeconds * rate);
    const long long span = FT4SyncAnalyzer::symbolCount * n;
    const long long startFrame = std::llround(candidate.startSeconds * rate);
    if (startFrame < 0 || startFrame + span > file.frames())
        refuse(WAVAnalysisError::invalidFT4Candidate);

    const WAVChannelSamples channels = file.readFrames(startFrame, span);
    const auto decisions =
        FT4SymbolAnalyzer::inspect(channels.at(static_cast<std::size_t>(candidate.channelNumber - 1)), rate,
                                   0, candidate.baseFrequencyHz);
    if (!decisions)
        refuse(WAVAnalysisError::invalidSamples);
    return decisions->withLocation(candidate.startSeconds, candidate.channelNumber);
}

} // namespace velmo::WAVSignalAnalyzer
