/*
 * Opens a WAV file, checks a requested position or segment against it, reads only the frames
 * needed and runs the mode's analyser or search on each channel in turn. syncCandidate keeps the
 * single best channel result at one position. searchSync turns the caller's file-relative range
 * into a segment-relative one, shifts each channel's hits back into file seconds with their
 * one-based channel number, and passes the merged list to rankAndDeduplicate. Every refusal throws
 * WAVAnalysisFailure through refuseSync, while errors from the reader pass through uncaught. The
 * FT8 and FT4 entries differ only in the error code and SegmentRules they pass.
 */
#include "ft8/sync/ft4_sync_analyzer.h"
#include "ft8/sync/ft8_sync_analyzer.h"
#include "ft8/sync/sync_dedup.h"
#include "ft8/sync/sync_file_entries.h"

#include <cmath>

namespace velmo::WAVSignalAnalyzer
{
namespace
{

// Marked noreturn so each refusal can be a bare if with no return after it.
[[noreturn]] void refuseSync(WAVAnalysisError error)
{
    throw WAVAnalysisFailure(error);
}

template <typename Analyzer, typename Result>
Result syncCandidate(const std::filesystem::path& path, double startingAt, double baseFrequencyHz,
                     WAVAnalysisError refused)
{
    WAVAudioFile file = WAVAudioFile::openValidated(path);
    const double rate = file.sampleRate();
    const auto frames = file.frames();
    const double top = baseFrequencyHz + (Analyzer::toneCount - 1) * Analyzer::toneSpacingHz;
    // The rate must be within 0.001 of a whole number because symbol lengths below are rounded to
    // whole frames. The start must lie inside the file, the base must be at least 200 Hz, and the
    // highest tone must stay below both Nyquist and 4000 Hz.
    if (std::abs(rate - std::round(rate)) >= 0.001 || !std::isfinite(startingAt) || startingAt < 0 ||
        startingAt > static_cast<double>(frames) / rate || !std::isfinite(baseFrequencyHz) ||
        baseFrequencyHz < 200 || !(top < rate / 2 && top < 4000))
        refuseSync(refused);

    // For example, a 0.16 s symbol at 12000 Hz gives n = 1920 frames; window is the whole
    // transmission.
    const long long n = std::llround(Analyzer::symbolSeconds * rate);
    const long long window = n * Analyzer::symbolCount;
    const long long s0 = std::llround(rate * startingAt);
    // A start inside the file whose transmission runs past the last frame is refused here,
    // including a start exactly at the end of the file.
    if (s0 < 0 || frames - window < s0)
        refuseSync(refused);

    const WAVChannelSamples channels = file.readFrames(s0, window);
    if (channels.empty())
        refuseSync(WAVAnalysisError::invalidSamples);
    std::optional<Result> best;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        // Only the window was read, so the analyser is asked for offset 0 rather than startingAt.
        const auto result = Analyzer::analyze(channels[c], rate, 0, baseFrequencyHz);
        if (!result)
            refuseSync(WAVAnalysisError::invalidSamples);
        // Puts back the caller's start time and the one-based channel number.
        const Result located = result->withLocation(startingAt, static_cast<int>(c + 1));
        // Only a strict gain replaces best, so a full tie keeps the lower channel. An empty
        // channel list was refused above, so best is always set at the return.
        if (!best || located.matchingSymbols > best->matchingSymbols ||
            (located.matchingSymbols == best->matchingSymbols &&
             located.evaluatedSymbols > best->evaluatedSymbols))
            best = located;
    }
    return *best;
}

// How one mode's segment search is run over a file.
struct SegmentRules {
    // Thrown for a refused segment: FT8 uses its candidate error, FT4 a search-segment error.
    WAVAnalysisError refused;
    // A search that may refine a start just outside the range leaves it to the file entry to hold to it.
    bool keepInsideRange;
    // Hits within both windows of a better-ranked one are dropped by rankAndDeduplicate.
    double duplicateSeconds;
    double duplicateHz;
};

template <typename Search, typename Analyzer, typename Summary>
Summary searchSync(WAVAudioFile& file, double segmentStartingAt,
                   std::optional<StartRange> candidateStartRange, const SegmentRules& rules)
{
    const double rate = file.sampleRate();
    const auto frames = file.frames();
    if (!std::isfinite(segmentStartingAt) || segmentStartingAt < 0 ||
        segmentStartingAt > static_cast<double>(frames) / rate)
        refuseSync(rules.refused);
    const long long s0 = std::llround(segmentStartingAt * rate);
    if (s0 < 0)
        refuseSync(rules.refused);
    // The segment is the rest of the file or the mode's maximum, whichever is shorter; one shorter
    // than a whole transmission is refused.
    const long long count =
        std::min<long long>(frames - s0, std::llround(Search::maximumSegmentSeconds * rate));
    if (static_cast<double>(count) / rate < Analyzer::totalSeconds)
        refuseSync(rules.refused);

    const WAVChannelSamples channels = file.readFrames(s0, count);
    if (channels.empty())
        refuseSync(WAVAnalysisError::invalidSamples);
    // A range of [10, 12] s with the segment at 9 s becomes [1, 3] s.
    std::optional<StartRange> relative;
    if (candidateStartRange)
        relative = StartRange{candidateStartRange->lower - segmentStartingAt,
                              candidateStartRange->upper - segmentStartingAt};

    decltype(Summary::candidates) merged;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        const auto found = Search::search(channels[c], rate, relative);
        if (!found)
            refuseSync(WAVAnalysisError::invalidSamples);
        for (const auto& r : *found) {
            const double start = segmentStartingAt + r.startSeconds;
            // The range is half-open, [lower, upper). With keepInsideRange false, as for FT8, the
            // search's hits are kept as they are.
            if (rules.keepInsideRange && candidateStartRange &&
                !(candidateStartRange->lower <= start && start < candidateStartRange->upper))
                continue;
            merged.push_back(r.withLocation(start, static_cast<int>(c + 1)));
        }
    }
    // Holds the segment start, the segment length in seconds and at most maximumResults
    // candidates.
    return {segmentStartingAt, static_cast<double>(count) / rate,
            rankAndDeduplicate(std::move(merged), rules.duplicateSeconds, rules.duplicateHz,
                               Search::maximumResults)};
}

} // namespace

FT8SyncResult ft8SyncCandidate(const std::filesystem::path& path, double startingAt, double baseFrequencyHz)
{
    return syncCandidate<FT8SyncAnalyzer, FT8SyncResult>(path, startingAt, baseFrequencyHz,
                                                         WAVAnalysisError::invalidFT8Candidate);
}

FT4SyncResult ft4SyncCandidate(const std::filesystem::path& path, double startingAt, double baseFrequencyHz)
{
    return syncCandidate<FT4SyncAnalyzer, FT4SyncResult>(path, startingAt, baseFrequencyHz,
                                                         WAVAnalysisError::invalidFT4Candidate);
}

FT8SyncSearchSummary searchFT8Sync(const std::filesystem::path& path, double segmentStartingAt,
                                   std::optional<StartRange> candidateStartRange)
{
    WAVAudioFile file = WAVAudioFile::openValidated(path);
    return searchFT8Sync(file, segmentStartingAt, candidateStartRange);
}

FT8SyncSearchSummary searchFT8Sync(WAVAudioFile& file, double segmentStartingAt,
                                   std::optional<StartRange> candidateStartRange)
{
    // FT8 treats hits within one symbol time and 25 Hz of each other as duplicates.
    return searchSync<FT8SyncSearch, FT8SyncAnalyzer, FT8SyncSearchSummary>(
        file, segmentStartingAt, candidateStartRange,
        {WAVAnalysisError::invalidFT8Candidate, false, ft8Protocol.symbolSeconds, 25});
}

FT4SyncSearchSummary searchFT4Sync(const std::filesystem::path& path, double segmentStartingAt,
                                   std::optional<StartRange> candidateStartRange)
{
    WAVAudioFile file = WAVAudioFile::openValidated(path);
    // FT4 treats hits within one symbol time and 31.25 Hz as duplicates and keeps only hits inside
    // the range.
    return searchSync<FT4SyncSearch, FT4SyncAnalyzer, FT4SyncSearchSummary>(
        file, segmentStartingAt, candidateStartRange,
        {WAVAnalysisError::invalidFT4SearchSegment, true, ft4Protocol.symbolSeconds, 31.25});
}

} // namespace velmo::WAVSignalAnalyzer
