/*
 * Works out which frames of a WAV file make up a sync candidate's frame, as a span padded with
 * zeros where the file's audio does not reach. Both modes first pass a shared check of sample
 * rate, start, base-tone range and channel. FT8 may then hang off either end of the file by the
 * sync search's padding, while FT4 must fit entirely inside it.
 */
#include "ft8/symbols/frame_placement.h"

#include "ft8/sync/ft4_sync_analyzer.h"
#include "ft8/sync/ft8_sync_analyzer.h"
#include "ft8/sync/ft8_sync_search.h"

#include <algorithm>
#include <cmath>

namespace velmo
{
namespace
{

bool placementAccepted(const WAVAudioFile& file, double start, double earliest, double base,
                       double topOffsetHz, int channel)
{
    const double rate = file.sampleRate();
    const double top = base + topOffsetHz;
    // The top tone, base plus topOffsetHz, must stay below both Nyquist and 4000 Hz. Channels are
    // numbered from 1.
    return std::abs(rate - std::round(rate)) < 0.001 && std::isfinite(start) && start >= earliest &&
           start <= static_cast<double>(file.frames()) / rate && std::isfinite(base) && base >= 200 &&
           top < std::min(rate / 2, 4000.0) && channel >= 1 && channel <= file.channels();
}

} // namespace

std::optional<FramePlacement> ft8FramePlacement(const WAVAudioFile& file, const FT8SyncResult& candidate)
{
    if (!placementAccepted(file, candidate.startSeconds, -FT8SyncSearch::edgePaddingSeconds,
                           candidate.baseFrequencyHz, 7 * FT8SyncAnalyzer::toneSpacingHz,
                           candidate.channelNumber))
        return std::nullopt;
    const double rate = file.sampleRate();
    const std::int64_t frames = file.frames();
    FramePlacement placement;
    // Each symbol is rounded to whole frames before multiplying by the symbol count, so every
    // symbol in the span has the same length.
    placement.span = FT8SyncAnalyzer::symbolCount * std::llround(FT8SyncAnalyzer::symbolSeconds * rate);
    const std::int64_t startFrame = std::llround(candidate.startSeconds * rate);
    const auto tailFrames = static_cast<std::int64_t>(std::trunc(FT8SyncSearch::tailPaddingSeconds * rate));
    // The frame may end past the file by at most the truncated tail padding; any later end is
    // refused.
    if (frames + tailFrames < startFrame + placement.span)
        return std::nullopt;
    // A negative start becomes leading zeros: startFrame −12000 gives leading 12000 and readStart
    // 0.
    placement.leading = std::max<std::int64_t>(0, -startFrame);
    placement.readStart = std::max<std::int64_t>(startFrame, 0);
    // Reads what the span still covers after the leading zeros, stopping at the file's end; the
    // rest of span stays zeros.
    placement.readCount = std::min(frames - placement.readStart, placement.span - placement.leading);
    // A start at the file's very end leaves nothing to read and is refused.
    if (placement.readCount < 1)
        return std::nullopt;
    return placement;
}

std::optional<FramePlacement> ft4FramePlacement(const WAVAudioFile& file, const FT4SyncResult& candidate)
{
    if (!placementAccepted(file, candidate.startSeconds, 0, candidate.baseFrequencyHz,
                           3 * FT4SyncAnalyzer::toneSpacingHz, candidate.channelNumber))
        return std::nullopt;
    const double rate = file.sampleRate();
    const std::int64_t span =
        FT4SyncAnalyzer::symbolCount * std::llround(FT4SyncAnalyzer::symbolSeconds * rate);
    const std::int64_t startFrame = std::llround(candidate.startSeconds * rate);
    if (startFrame < 0 || startFrame + span > file.frames())
        return std::nullopt;
    // FT4 needs no padding: leading 0, reading the whole span from the start frame.
    return FramePlacement{span, 0, startFrame, span};
}

} // namespace velmo
