/*
 * These are the file-level FT8 entry points. ft8SyncCandidate measures one given start and base
 * tone on every channel of a WAV file and keeps the best channel. searchFT8Sync runs FT8SyncSearch
 * over a segment of up to 15 s on every channel and merges the results. Both check their arguments
 * against the validated file's rate and length and read only the needed frames. Each refusal is
 * thrown as WAVAnalysisFailure.
 */
#include "ft8/sync/ft8_sync_analyzer.h"
#include "ft8/sync/sync_dedup.h"
#include "ft8/sync/sync_file_entries.h"

#include <cmath>

namespace velmo::WAVSignalAnalyzer
{
namespace
{

// Never returns, so code after each check can rely on the argument having passed it.
[[noreturn]] void refuse(WAVAnalysisError error)
{
    throw WAVAnalysisFailure(error);
}

} // namespace

FT8SyncResult ft8SyncCandidate(const std::filesystem::path& path, double startingAt, double baseFrequencyHz)
{
    WAVAudioFile file = WAVAudioFile::openValidated(path);
    const double rate = file.sampleRate();
    const auto frames = file.frames();
    // The highest tone frequency is the base plus seven spacings, for tones 0..7. It must stay
    // below half the rate and below 4000 Hz.
    const double top = baseFrequencyHz + 7 * FT8SyncAnalyzer::toneSpacingHz;
    // Refuses a rate that differs from an integer by 0.001 or more. Also refuses a start that is
    // not finite, is negative or lies past the end, and a base below 200 Hz. The negated top test
    // also catches NaN.
    if (std::abs(rate - std::round(rate)) >= 0.001 || !std::isfinite(startingAt) || startingAt < 0 ||
        startingAt > static_cast<double>(frames) / rate || !std::isfinite(baseFrequencyHz) ||
        baseFrequencyHz < 200 || !(top < rate / 2 && top < 4000))
        refuse(WAVAnalysisError::invalidFT8Candidate);

    // For example, a 0.16 s symbol at 12000 Hz would give n = 1920, and the window is n ×
    // symbolCount frames.
    const long long n = std::llround(FT8SyncAnalyzer::symbolSeconds * rate);
    const long long window = n * FT8SyncAnalyzer::symbolCount;
    const long long s0 = std::llround(rate * startingAt);
    // Checked by subtraction so that no addition overflows. It refuses a window that would end
    // past the last frame.
    if (s0 < 0 || frames - window < s0)
        refuse(WAVAnalysisError::invalidFT8Candidate);

    const WAVChannelSamples channels = file.readFrames(s0, window);
    if (channels.empty())
        refuse(WAVAnalysisError::invalidSamples);
    std::optional<FT8SyncResult> best;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        // The start is 0 because the frames read begin at s0.
        const auto result = FT8SyncAnalyzer::analyze(channels[c], rate, 0, baseFrequencyHz);
        if (!result)
            refuse(WAVAnalysisError::invalidSamples);
        const FT8SyncResult located = result->withLocation(startingAt, static_cast<int>(c + 1));
        // The channel with the most matching symbols wins, then the one with the most evaluated
        // symbols. On a full tie the lower channel stays.
        if (!best || located.matchingSymbols > best->matchingSymbols ||
            (located.matchingSymbols == best->matchingSymbols &&
             located.evaluatedSymbols > best->evaluatedSymbols))
            best = located;
    }
    // Always set, since channels is not empty and every failed analysis threw.
    return *best;
}

FT8SyncSearchSummary searchFT8Sync(const std::filesystem::path& path, double segmentStartingAt,
                                   std::optional<StartRange> candidateStartRange)
{
    WAVAudioFile file = WAVAudioFile::openValidated(path);
    const double rate = file.sampleRate();
    const auto frames = file.frames();
    // A bad segment is reported as invalidFT8Candidate.
    if (!std::isfinite(segmentStartingAt) || segmentStartingAt < 0 ||
        segmentStartingAt > static_cast<double>(frames) / rate)
        refuse(WAVAnalysisError::invalidFT8Candidate);
    const long long s0 = std::llround(segmentStartingAt * rate);
    if (s0 < 0)
        refuse(WAVAnalysisError::invalidFT8Candidate);
    // The segment ends at 15 s or at the file's end, whichever comes first, and must still hold a
    // whole transmission.
    const long long count =
        std::min<long long>(frames - s0, std::llround(FT8SyncSearch::maximumSegmentSeconds * rate));
    if (static_cast<double>(count) / rate < FT8SyncAnalyzer::totalSeconds)
        refuse(WAVAnalysisError::invalidFT8Candidate);

    const WAVChannelSamples channels = file.readFrames(s0, count);
    if (channels.empty())
        refuse(WAVAnalysisError::invalidSamples);
    // Shifts the range into segment time, which is the time base search uses.
    std::optional<StartRange> relative;
    if (candidateStartRange)
        relative = StartRange{candidateStartRange->lower - segmentStartingAt,
                              candidateStartRange->upper - segmentStartingAt};

    std::vector<FT8SyncResult> merged;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        const auto found = FT8SyncSearch::search(channels[c], rate, relative);
        if (!found)
            refuse(WAVAnalysisError::invalidSamples);
        // No second range test is needed here, because search has already dropped refined starts
        // outside the shifted range.
        for (const FT8SyncResult& r : *found)
            merged.push_back(r.withLocation(r.startSeconds + segmentStartingAt, static_cast<int>(c + 1)));
    }
    // Candidates from all channels are ranked and deduplicated together.
    return {segmentStartingAt, static_cast<double>(count) / rate,
            rankAndDeduplicate(std::move(merged), 0.16, 25, FT8SyncSearch::maximumResults)};
}

} // namespace velmo::WAVSignalAnalyzer
