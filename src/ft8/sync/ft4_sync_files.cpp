/*
 * These are the file-level FT4 entry points. ft4SyncCandidate measures one given start and base
 * tone on every channel of a WAV file. searchFT4Sync runs FT4SyncSearch over a segment of up to
 * maximumSegmentSeconds on every channel and merges the results. Both open the file validated,
 * check their arguments against its rate and length, and read only the frames they need. Every
 * refusal is reported by throwing WAVAnalysisFailure. Results number channels from 1 and give
 * starts in file seconds.
 */
#include "ft8/sync/ft4_sync_analyzer.h"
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

FT4SyncResult ft4SyncCandidate(const std::filesystem::path& path, double startingAt, double baseFrequencyHz)
{
    WAVAudioFile file = WAVAudioFile::openValidated(path);
    const double rate = file.sampleRate();
    const auto frames = file.frames();
    // The highest tone frequency is the base plus three spacings, for tones 0..3. It must stay
    // below half the rate and below 4000 Hz.
    const double top = baseFrequencyHz + 3 * FT4SyncAnalyzer::toneSpacingHz;
    // Refuses a rate that differs from an integer by 0.001 or more. Also refuses a start that is
    // not finite, is negative or lies past the file's end, and a base below 200 Hz. Writing the
    // top test as !(…) also refuses a top that is NaN.
    if (std::abs(rate - std::round(rate)) >= 0.001 || !std::isfinite(startingAt) || startingAt < 0 ||
        startingAt > static_cast<double>(frames) / rate || !std::isfinite(baseFrequencyHz) ||
        baseFrequencyHz < 200 || !(top < rate / 2 && top < 4000))
        refuse(WAVAnalysisError::invalidFT4Candidate);

    // Frames per symbol are rounded at the file's own rate. For example, a 0.048 s symbol at 12000
    // Hz would give n = 576, and the window is n × symbolCount frames.
    const long long n = std::llround(FT4SyncAnalyzer::symbolSeconds * rate);
    const long long window = n * FT4SyncAnalyzer::symbolCount;
    const long long s0 = std::llround(rate * startingAt);
    // Written as frames - window < s0 so that no addition can overflow. It refuses a window that
    // would run past the last frame.
    if (s0 < 0 || frames - window < s0)
        refuse(WAVAnalysisError::invalidFT4Candidate);

    const WAVChannelSamples channels = file.readFrames(s0, window);
    if (channels.empty())
        refuse(WAVAnalysisError::invalidSamples);
    std::optional<FT4SyncResult> best;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        // The start is 0 because the frames read already begin at s0. The position was checked
        // above, so a refusal here is reported as bad samples.
        const auto result = FT4SyncAnalyzer::analyze(channels[c], rate, 0, baseFrequencyHz);
        if (!result)
            refuse(WAVAnalysisError::invalidSamples);
        const FT4SyncResult located = result->withLocation(startingAt, static_cast<int>(c + 1));
        // Keeps the channel with the most matching symbols, then the most evaluated symbols. On a
        // full tie the lower channel stays, because a later one must be strictly better.
        if (!best || located.matchingSymbols > best->matchingSymbols ||
            (located.matchingSymbols == best->matchingSymbols &&
             located.evaluatedSymbols > best->evaluatedSymbols))
            best = located;
    }
    // best is always set here, since channels is not empty and every failed analysis has already
    // thrown.
    return *best;
}

FT4SyncSearchSummary searchFT4Sync(const std::filesystem::path& path, double segmentStartingAt,
                                   std::optional<StartRange> candidateStartRange)
{
    WAVAudioFile file = WAVAudioFile::openValidated(path);
    const double rate = file.sampleRate();
    const auto frames = file.frames();
    if (!std::isfinite(segmentStartingAt) || segmentStartingAt < 0 ||
        segmentStartingAt > static_cast<double>(frames) / rate)
        refuse(WAVAnalysisError::invalidFT4SearchSegment);
    const long long s0 = std::llround(segmentStartingAt * rate);
    if (s0 < 0)
        refuse(WAVAnalysisError::invalidFT4SearchSegment);
    // The segment is cut at maximumSegmentSeconds or at the file's end, whichever comes first. It
    // must still hold a whole transmission.
    const long long count =
        std::min<long long>(frames - s0, std::llround(FT4SyncSearch::maximumSegmentSeconds * rate));
    if (static_cast<double>(count) / rate < FT4SyncAnalyzer::totalSeconds)
        refuse(WAVAnalysisError::invalidFT4SearchSegment);

    const WAVChannelSamples channels = file.readFrames(s0, count);
    if (channels.empty())
        refuse(WAVAnalysisError::invalidSamples);
    // The file-time range is shifted into segment time, because search measures starts from its
    // first sample.
    std::optional<StartRange> relative;
    if (candidateStartRange)
        relative = StartRange{candidateStartRange->lower - segmentStartingAt,
                              candidateStartRange->upper - segmentStartingAt};

    std::vector<FT4SyncResult> merged;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        const auto found = FT4SyncSearch::search(channels[c], rate, relative);
        if (!found)
            refuse(WAVAnalysisError::invalidSamples);
        for (const FT4SyncResult& r : *found) {
            // The refined start may have moved just outside the range; the file entry holds to it.
            const double start = segmentStartingAt + r.startSeconds;
            if (candidateStartRange &&
                !(candidateStartRange->lower <= start && start < candidateStartRange->upper))
                continue;
            merged.push_back(r.withLocation(start, static_cast<int>(c + 1)));
        }
    }
    // The duration is the count actually read, which is shorter than the maximum near the file's
    // end. Candidates from all channels are ranked and deduplicated together, with
    // FT4SyncSearch::maximumResults as the limit.
    return {segmentStartingAt, static_cast<double>(count) / rate,
            rankAndDeduplicate(std::move(merged), 0.048, 31.25, FT4SyncSearch::maximumResults)};
}

} // namespace velmo::WAVSignalAnalyzer
