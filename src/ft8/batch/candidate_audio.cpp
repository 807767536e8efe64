#include "ft8/batch/candidate_audio.h"

#include "ft8/sync/ft4_sync_analyzer.h"
#include "ft8/sync/ft8_sync_analyzer.h"
#include "ft8/sync/ft8_sync_search.h"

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
constexpr double highestToneHz = 4000;
constexpr double lowestToneHz = 200;

std::int64_t rounded(double value)
{
    return static_cast<std::int64_t>(std::llround(value));
}

bool wholeRate(double rate)
{
    return std::fabs(rate - std::round(rate)) < 0.001;
}

bool channelExists(const WAVAudioFile& file, int channel)
{
    return channel >= 1 && channel <= file.channels();
}

bool topToneFits(const WAVAudioFile& file, double baseFrequencyHz, double topOffsetHz)
{
    return std::isfinite(baseFrequencyHz) && baseFrequencyHz >= lowestToneHz &&
           baseFrequencyHz + topOffsetHz < std::min(file.sampleRate() / 2, highestToneHz);
}

// Where an FT8 frame lies in the file: `leading` zero frames before the audio read from readStart.
struct FT8Span {
    std::int64_t span = 0;
    std::int64_t leading = 0;
    std::int64_t readStart = 0;
    std::int64_t readCount = 0;
};

std::optional<FT8Span> ft8Span(const WAVAudioFile& file, const FT8SyncResult& candidate)
{
    const double rate = file.sampleRate();
    const double start = candidate.startSeconds;
    if (!wholeRate(rate) || !std::isfinite(start) || start < -FT8SyncSearch::edgePaddingSeconds ||
        start > static_cast<double>(file.frames()) / rate ||
        !topToneFits(file, candidate.baseFrequencyHz, 7 * FT8SyncAnalyzer::toneSpacingHz) ||
        !channelExists(file, candidate.channelNumber))
        return std::nullopt;
    FT8Span result;
    result.span = FT8SyncAnalyzer::symbolCount * rounded(FT8SyncAnalyzer::symbolSeconds * rate);
    const std::int64_t startFrame = rounded(start * rate);
    const auto tailFrames = static_cast<std::int64_t>(FT8SyncSearch::tailPaddingSeconds * rate);
    if (file.frames() + tailFrames < startFrame + result.span)
        return std::nullopt;
    result.leading = std::max<std::int64_t>(0, -startFrame);
    result.readStart = std::max<std::int64_t>(startFrame, 0);
    result.readCount = std::min(file.frames() - result.readStart, result.span - result.leading);
    if (result.readCount < 1)
        return std::nullopt;
    return result;
}

// The first frame of an FT4 frame wholly inside the file, and its length.
std::optional<CandidateAudio::FrameRange> ft4Span(const WAVAudioFile& file, const FT4SyncResult& candidate)
{
    const double rate = file.sampleRate();
    const double start = candidate.startSeconds;
    if (!wholeRate(rate) || !std::isfinite(start) || start < 0 ||
        start > static_cast<double>(file.frames()) / rate ||
        !topToneFits(file, candidate.baseFrequencyHz, 3 * FT4SyncAnalyzer::toneSpacingHz) ||
        !channelExists(file, candidate.channelNumber))
        return std::nullopt;
    const std::int64_t span = FT4SyncAnalyzer::symbolCount * rounded(FT4SyncAnalyzer::symbolSeconds * rate);
    const std::int64_t startFrame = rounded(start * rate);
    if (startFrame < 0 || startFrame + span > file.frames())
        return std::nullopt;
    return CandidateAudio::FrameRange{startFrame, span};
}

} // namespace

CandidateAudio::CandidateAudio(const std::filesystem::path& url)
{
    try {
        file_.emplace(WAVAudioFile::openValidated(url));
    } catch (const std::exception&) {
        file_.reset();
    }
}

void CandidateAudio::prefetch(const std::vector<FrameRange>& ranges)
{
    if (!file_ || ranges.empty())
        return;
    std::int64_t first = ranges.front().start;
    std::int64_t end = ranges.front().start + ranges.front().count;
    for (const auto& range : ranges) {
        first = std::min(first, range.start);
        end = std::max(end, range.start + range.count);
    }
    first = std::max<std::int64_t>(first, 0);
    end = std::min(end, file_->frames());
    if (end <= first || static_cast<double>(end - first) > longestPrefetchSeconds * file_->sampleRate())
        return;
    try {
        file_->readFrames(first, end - first, cached_);
        cachedStart_ = first;
        cachedCount_ = end - first;
    } catch (const std::exception&) {
        // A sample that cannot be read fails only the positions that cover it: they read on their own.
        cached_.clear();
        cachedCount_ = 0;
    }
}

bool CandidateAudio::read(std::int64_t start, std::int64_t count, int channel, std::vector<float>& into)
{
    if (!file_ || channel < 1 || channel > file_->channels())
        return false;
    if (cachedCount_ > 0 && start >= cachedStart_ && start + count <= cachedStart_ + cachedCount_) {
        const auto& plane = cached_[channel - 1];
        const auto from = plane.begin() + (start - cachedStart_);
        into.assign(from, from + count);
        return true;
    }
    try {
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
    if (!audio_.file())
        return;
    std::vector<CandidateAudio::FrameRange> ranges;
    for (const auto& candidate : candidates) {
        if (const auto span = ft8Span(*audio_.file(), candidate))
            ranges.push_back({span->readStart, span->readCount});
    }
    audio_.prefetch(ranges);
}

std::optional<FT8SymbolDecisions> FT8CandidateAudio::payloadSymbols(const FT8SyncResult& candidate)
{
    if (!audio_.file())
        return std::nullopt;
    const auto span = ft8Span(*audio_.file(), candidate);
    if (!span || !audio_.read(span->readStart, span->readCount, candidate.channelNumber, read_))
        return std::nullopt;
    samples_.assign(static_cast<size_t>(span->leading), 0.0f);
    samples_.insert(samples_.end(), read_.begin(), read_.end());
    samples_.resize(static_cast<size_t>(span->span), 0.0f);
    const auto decisions =
        FT8SymbolAnalyzer::inspect(samples_, audio_.file()->sampleRate(), 0, candidate.baseFrequencyHz);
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
    const std::int64_t margin = rounded(retrySeconds * audio_.file()->sampleRate()) + 1;
    std::vector<CandidateAudio::FrameRange> ranges;
    for (const auto& candidate : candidates) {
        if (const auto span = ft4Span(*audio_.file(), candidate))
            ranges.push_back({span->start - margin, span->count + 2 * margin});
    }
    audio_.prefetch(ranges);
}

std::optional<FT4SymbolDecisions> FT4CandidateAudio::payloadSymbols(const FT4SyncResult& candidate)
{
    if (!audio_.file())
        return std::nullopt;
    const auto span = ft4Span(*audio_.file(), candidate);
    if (!span || !audio_.read(span->start, span->count, candidate.channelNumber, samples_))
        return std::nullopt;
    const auto decisions =
        FT4SymbolAnalyzer::inspect(samples_, audio_.file()->sampleRate(), 0, candidate.baseFrequencyHz);
    if (!decisions)
        return std::nullopt;
    return decisions->withLocation(candidate.startSeconds, candidate.channelNumber);
}

} // namespace velmo
