/*
 * Supplies the samples that symbol analysis needs at many positions of one file, reading the file
 * as few times as it can. CandidateAudio holds the opened file, one cached block covering all
 * prefetched ranges, and a scratch buffer for reads outside that block. prefetched hands out views
 * into the cache, and read copies either from the cache or from the file. FT8CandidateAudio and
 * FT4CandidateAudio work out each candidate's frame placement and prefetch all of them in their
 * constructors. Later, each candidate's frame is cut from the cache, or read on its own, and then
 * passed to the symbol analyzer.
 */
#include "ft8/batch/candidate_audio.h"

#include "ft8/symbols/frame_placement.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace velmo
{

namespace
{

// One search segment with its padding spans 18.2 s; positions spread wider are read one by one, so the
// memory held stays that of one segment whatever the recording's length.
constexpr double longestPrefetchSeconds = 20;

} // namespace

CandidateAudio::CandidateAudio(const std::filesystem::path& url)
{
    // Any exception while opening leaves file_ empty, so later calls give nothing or false instead
    // of throwing.
    try {
        file_.emplace(WAVAudioFile::openValidated(url));
    } catch (const std::exception&) {
        file_.reset();
    }
}

CandidateAudio::CandidateAudio(WAVAudioFile file) : file_(std::move(file)) {}

void CandidateAudio::prefetch(const std::vector<FrameRange>& ranges)
{
    if (!file_ || ranges.empty())
        return;
    // One block runs from the earliest start to the latest end, and any gaps between ranges are
    // read too.
    std::int64_t first = ranges.front().start;
    std::int64_t end = ranges.front().start + ranges.front().count;
    for (const auto& range : ranges) {
        first = std::min(first, range.start);
        end = std::max(end, range.start + range.count);
    }
    // Ranges may reach past either end of the file, for example with the FT4 margins, so the block
    // is clipped to the file.
    first = std::max<std::int64_t>(first, 0);
    end = std::min(end, file_->frames());
    // Example: at 48,000 Hz a block of more than 960,000 frames is not read, and every position
    // then reads on its own.
    if (end <= first || static_cast<double>(end - first) > longestPrefetchSeconds * file_->sampleRate())
        return;
    try {
        // The cache bounds are set only after the read succeeds, so a throw leaves no stale range
        // marked as cached.
        file_->readFrames(first, end - first, cached_);
        cachedStart_ = first;
        cachedCount_ = end - first;
    } catch (const std::exception&) {
        // A sample that cannot be read fails only the positions that cover it: they read on their own.
        cached_.clear();
        cachedCount_ = 0;
    }
}

std::optional<std::span<const float>> CandidateAudio::prefetched(std::int64_t start, std::int64_t count,
                                                                 int channel) const
{
    // The request must lie wholly inside the block; a partial overlap falls back to the file.
    if (!file_ || channel < 1 || channel > file_->channels() || cachedCount_ == 0 || start < cachedStart_ ||
        start + count > cachedStart_ + cachedCount_)
        return std::nullopt;
    // Channels count from 1, and cached_ holds one vector per channel.
    return std::span<const float>(cached_[static_cast<std::size_t>(channel - 1)])
        .subspan(static_cast<std::size_t>(start - cachedStart_), static_cast<std::size_t>(count));
}

bool CandidateAudio::read(std::int64_t start, std::int64_t count, int channel, std::vector<float>& into)
{
    if (!file_ || channel < 1 || channel > file_->channels())
        return false;
    if (const auto view = prefetched(start, count, channel)) {
        into.assign(view->begin(), view->end());
        return true;
    }
    try {
        // scratch_ is reused across calls to avoid reallocating; only the requested channel is
        // copied out.
        file_->readFrames(start, count, scratch_);
    } catch (const std::exception&) {
        return false;
    }
    into = scratch_[channel - 1];
    return true;
}

FT8CandidateAudio::FT8CandidateAudio(const std::filesystem::path& url,
                                     const std::vector<FT8SyncResult>& candidates)
    : audio_(url)
{
    // Prefetching in the constructor means every later payloadSymbols call can find its frame in
    // the cache.
    prefetch(candidates);
}

FT8CandidateAudio::FT8CandidateAudio(WAVAudioFile file, const std::vector<FT8SyncResult>& candidates)
    : audio_(std::move(file))
{
    prefetch(candidates);
}

void FT8CandidateAudio::prefetch(const std::vector<FT8SyncResult>& candidates)
{
    if (!audio_.file())
        return;
    std::vector<CandidateAudio::FrameRange> ranges;
    for (const auto& candidate : candidates) {
        // Candidates for which ft8FramePlacement gives nothing add no range.
        if (const auto placement = ft8FramePlacement(*audio_.file(), candidate))
            ranges.push_back({placement->readStart, placement->readCount});
    }
    audio_.prefetch(ranges);
}

std::optional<FT8SymbolDecisions> FT8CandidateAudio::payloadSymbols(const FT8SyncResult& candidate)
{
    if (!audio_.file())
        return std::nullopt;
    const auto placement = ft8FramePlacement(*audio_.file(), candidate);
    if (!placement)
        return std::nullopt;
    // A frame wholly inside the audio read ahead is analysed where it lies; one that needs zeros around
    // it is put together in a buffer of its own.
    std::optional<std::span<const float>> frame;
    // A frame can be used in place only when it needs no zeros before it and the read covers its
    // whole span.
    if (placement->leading == 0 && placement->readCount == placement->span)
        frame = audio_.prefetched(placement->readStart, placement->readCount, candidate.channelNumber);
    if (!frame) {
        if (!audio_.read(placement->readStart, placement->readCount, candidate.channelNumber, read_))
            return std::nullopt;
        // The buffer is laid out as leading zeros, then the samples read, then zeros up to span;
        // resize also trims anything longer than span.
        samples_.assign(static_cast<size_t>(placement->leading), 0.0f);
        samples_.insert(samples_.end(), read_.begin(), read_.end());
        samples_.resize(static_cast<size_t>(placement->span), 0.0f);
        frame = samples_;
    }
    const auto decisions =
        FT8SymbolAnalyzer::inspect(*frame, audio_.file()->sampleRate(), 0, candidate.baseFrequencyHz);
    if (!decisions)
        return std::nullopt;
    return decisions->withLocation(candidate.startSeconds, candidate.channelNumber);
}

FT4CandidateAudio::FT4CandidateAudio(const std::filesystem::path& url,
                                     const std::vector<FT4SyncResult>& candidates, double retrySeconds)
    : audio_(url)
{
    if (!audio_.file())
        return;
    // The margin is the retry reach plus one frame, added on both sides. Example: 0.012 s at
    // 12,000 Hz gives 144 + 1 = 145 frames, so shifted retries also fall inside the block.
    const std::int64_t margin = std::llround(retrySeconds * audio_.file()->sampleRate()) + 1;
    std::vector<CandidateAudio::FrameRange> ranges;
    for (const auto& candidate : candidates) {
        if (const auto placement = ft4FramePlacement(*audio_.file(), candidate))
            ranges.push_back({placement->readStart - margin, placement->readCount + 2 * margin});
    }
    audio_.prefetch(ranges);
}

std::optional<FT4SymbolDecisions> FT4CandidateAudio::payloadSymbols(const FT4SyncResult& candidate)
{
    if (!audio_.file())
        return std::nullopt;
    const auto placement = ft4FramePlacement(*audio_.file(), candidate);
    if (!placement)
        return std::nullopt;
    // Unlike the FT8 path there is no zero padding; any frame inside the block is used in place.
    std::optional<std::span<const float>> frame =
        audio_.prefetched(placement->readStart, placement->readCount, candidate.channelNumber);
    if (!frame) {
        if (!audio_.read(placement->readStart, placement->readCount, candidate.channelNumber, samples_))
            return std::nullopt;
        frame = samples_;
    }
    const auto decisions =
        FT4SymbolAnalyzer::inspect(*frame, audio_.file()->sampleRate(), 0, candidate.baseFrequencyHz);
    if (!decisions)
        return std::nullopt;
    return decisions->withLocation(candidate.startSeconds, candidate.channelNumber);
}

} // namespace velmo
