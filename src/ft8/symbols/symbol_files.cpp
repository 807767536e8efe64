/*
 * Entry points that read a candidate's payload symbols straight from a WAV file. Each one opens
 * the file and computes the frame placement, throwing the mode's invalid-candidate error when
 * there is none. It then reads the placed frames of the candidate's channel into a zero-padded
 * buffer and runs the symbol analyzer with start 0, since the buffer begins at the frame. A
 * refusal from the analyzer becomes invalidSamples, and the result is relabelled with the
 * candidate's own start and channel.
 */
#include "ft8/symbols/frame_placement.h"
#include "ft8/symbols/symbol_analyzer.h"
#include "ft8/symbols/symbol_file_entries.h"

#include <algorithm>

namespace velmo::WAVSignalAnalyzer
{
namespace
{

[[noreturn]] void refuseSymbols(WAVAnalysisError error)
{
    throw WAVAnalysisFailure(error);
}

// The candidate's frame of its channel; audio before the file and after its end reads as silence.
template <typename Candidate>
std::vector<float> frameSamples(WAVAudioFile& file, const FramePlacement& placement,
                                const Candidate& candidate)
{
    const WAVChannelSamples channels = file.readFrames(placement.readStart, placement.readCount);
    // channelNumber counts from 1, hence the − 1; the placement check limited it to the file's
    // channels.
    const auto& chosen = channels.at(static_cast<std::size_t>(candidate.channelNumber - 1));
    std::vector<float> samples(static_cast<std::size_t>(placement.span), 0.0f);
    // Copied after the leading zeros, so an FT8 frame that starts before the file keeps its true
    // timing.
    std::copy(chosen.begin(), chosen.end(), samples.begin() + placement.leading);
    return samples;
}

} // namespace

FT8SymbolDecisions ft8PayloadSymbols(const std::filesystem::path& path, const FT8SyncResult& candidate)
{
    WAVAudioFile file = WAVAudioFile::openValidated(path);
    const auto placement = ft8FramePlacement(file, candidate);
    if (!placement)
        refuseSymbols(WAVAnalysisError::invalidFT8Candidate);
    const auto decisions = FT8SymbolAnalyzer::inspect(frameSamples(file, *placement, candidate),
                                                      file.sampleRate(), 0, candidate.baseFrequencyHz);
    if (!decisions)
        refuseSymbols(WAVAnalysisError::invalidSamples);
    // withLocation puts back the candidate's start, which may be negative for FT8, and its
    // channel, in place of the analyzer's 0 and 1.
    return decisions->withLocation(candidate.startSeconds, candidate.channelNumber);
}

FT4SymbolDecisions ft4PayloadSymbols(const std::filesystem::path& path, const FT4SyncResult& candidate)
{
    WAVAudioFile file = WAVAudioFile::openValidated(path);
    const auto placement = ft4FramePlacement(file, candidate);
    if (!placement)
        refuseSymbols(WAVAnalysisError::invalidFT4Candidate);
    const auto decisions = FT4SymbolAnalyzer::inspect(frameSamples(file, *placement, candidate),
                                                      file.sampleRate(), 0, candidate.baseFrequencyHz);
    if (!decisions)
        refuseSymbols(WAVAnalysisError::invalidSamples);
    return decisions->withLocation(candidate.startSeconds, candidate.channelNumber);
}

} // namespace velmo::WAVSignalAnalyzer
