/*
 * Measures WAV files for display: a level summary with a timeline of up to 100 buckets and the
 * spectrum of the loudest window, plus spectra at chosen times, waterfall sections and a map of
 * evenly spaced spectra. Each entry opens the file through WAVAudioFile::openValidated, so its
 * refusals reach the caller unchanged. analyze streams the file once in interleaved blocks,
 * feeding each sample to the totals, the current bucket and LoudSectionTracker; the other entries
 * read only the frames they need and pass the loudest channel on to the spectrum or waterfall
 * analyzer.
 */
#include "ft8/audio/wav_signal_analyzer.h"

#include "ft8/audio/audio_levels.h"

#include <algorithm>
#include <cmath>

namespace velmo::WAVSignalAnalyzer
{

namespace
{

constexpr std::int64_t blockFrames = 4'096;
constexpr std::int64_t maximumBuckets = 100;
constexpr double nearFullScale = 0.98;
// Slack in seconds for a start time at the last window that rounding pushed just past it.
constexpr double startTolerance = 1e-5;
constexpr double maximumWaterfallSeconds = 15;
// A waterfall section shorter than this many frames is not drawn.
constexpr std::int64_t minimumWaterfallFrames = 2'048;

[[noreturn]] void refuse(AnalysisError error)
{
    throw WAVAnalysisFailure(error);
}

double energyOf(const std::vector<float>& samples)
{
    double energy = 0;
    for (float x : samples)
        energy += static_cast<double>(x) * static_cast<double>(x);
    return energy;
}

// The first channel whose energy beats every earlier one and the bar; nothing when none does.
std::optional<std::size_t> loudestChannel(const WAVChannelSamples& channels, double bar)
{
    std::optional<std::size_t> chosen;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        const double energy = energyOf(channels[c]);
        // Strictly greater: on a tie the earlier channel stays; with bar 0 an all-silent set
        // yields nothing, while bar −1 always picks a channel.
        if (energy > bar) {
            bar = energy;
            chosen = c;
        }
    }
    return chosen;
}

// Consecutive windows of W frames from frame 0, one per channel; remembers the earliest window with the
// largest energy on its loudest channel. Storage is fixed up front, so feeding frames never allocates.
class LoudSectionTracker
{
  public:
    LoudSectionTracker(std::int64_t windowFrames, int channels)
        : size_(static_cast<std::size_t>(windowFrames)), windows_(static_cast<std::size_t>(channels)),
          energies_(static_cast<std::size_t>(channels), 0.0), best_(size_)
    {
        for (auto& window : windows_)
            window.resize(size_);
    }

    // A window of 0 frames turns the tracker off; analyze then skips it for every sample.
    bool enabled() const { return size_ > 0; }

    void add(std::size_t channel, float x, double square)
    {
        windows_[channel][position_] = x;
        energies_[channel] += square;
    }

    // Called once per frame after its channels were added.
    void endFrame(std::int64_t frame)
    {
        if (position_ == 0)
            windowStart_ = frame;
        // Frames after the last full window are never judged: with windows of 1000 frames and 2500
        // frames in all, only the windows at 0 and 1000 count.
        if (++position_ < size_)
            return;
        std::size_t loudest = 0;
        for (std::size_t c = 1; c < energies_.size(); ++c) {
            if (energies_[c] > energies_[loudest])
                loudest = c;
        }
        if (energies_[loudest] > bestEnergy_) {
            bestEnergy_ = energies_[loudest];
            std::copy(windows_[loudest].begin(), windows_[loudest].end(), best_.begin());
            bestStart_ = windowStart_;
        }
        std::fill(energies_.begin(), energies_.end(), 0.0);
        position_ = 0;
    }

    std::optional<WAVSpectrumSnapshot> spectrum(double sampleRate) const
    {
        // No completed window, or only silent ones, leaves bestEnergy_ at 0 and gives nothing.
        if (!(bestEnergy_ > 0))
            return std::nullopt;
        return WAVSpectrumAnalyzer::analyze(best_, sampleRate, bestStart_);
    }

  private:
    std::size_t size_;
    std::vector<std::vector<float>> windows_;
    std::vector<double> energies_;
    std::size_t position_ = 0;
    std::int64_t windowStart_ = 0;
    std::vector<float> best_;
    double bestEnergy_ = 0;
    std::int64_t bestStart_ = 0;
};

} // namespace

double validatedDurationSeconds(const std::filesystem::path& path)
{
    // Only the checks of openValidated run; no frames are read.
    return WAVAudioFile::openValidated(path).durationSeconds();
}

WAVSignalSummary analyze(const std::filesystem::path& path)
{
    WAVAudioFile file = WAVAudioFile::openValidated(path);
    const std::int64_t frames = file.frames();
    const int channels = file.channels();
    const double rate = file.sampleRate();

    // bucketCount never exceeds frames and buckets start at ceiling steps of frames / B ≥ 1, so
    // every bucket holds at least one frame.
    const std::int64_t bucketCount = std::min(frames, maximumBuckets);
    std::vector<double> bucketEnergy(static_cast<std::size_t>(bucketCount), 0.0);
    std::vector<std::int64_t> bucketSamples(static_cast<std::size_t>(bucketCount), 0);
    LoudSectionTracker loud(WAVSpectrumAnalyzer::windowFrameCount(frames, rate), channels);
    std::vector<float> block(static_cast<std::size_t>(blockFrames * channels));

    // Frame F belongs to bucket (F x B) / frames; the loop steps across bucket boundaries instead of
    // dividing per frame, and keeps the running sums local, adding in the same order.
    const auto firstFrameOfBucket = [&](std::int64_t b) {
        // Ceiling of b × frames / B: with 250 frames and 100 buckets, bucket 1 starts at 3, so
        // frames 0–2 fall in bucket 0, as 2 × 100 / 250 = 0 and 3 × 100 / 250 = 1.
        return (b * frames + bucketCount - 1) / bucketCount;
    };
    std::int64_t bucket = 0;
    std::int64_t bucketEnd = bucketCount > 1 ? firstFrameOfBucket(1) : frames;

    double totalEnergy = 0;
    double peak = 0;
    std::int64_t nearFull = 0;
    std::int64_t samplesRead = 0;
    while (file.position() < frames) {
        const std::int64_t blockStart = file.position();
        const std::int64_t got = file.readInterleaved(block);
        // The loop condition says frames remain, so a read of none is refused instead of spinning.
        if (got == 0)
            refuse(AnalysisError::invalidSamples);
        const float* x = block.data();
        for (std::int64_t frame = blockStart; frame < blockStart + got;) {
            // Advances past every bucket that ended before this frame; the last bucket ends at
            // frames.
            while (frame >= bucketEnd && bucket + 1 < bucketCount) {
                ++bucket;
                bucketEnd = bucket + 1 < bucketCount ? firstFrameOfBucket(bucket + 1) : frames;
            }
            // A run stays within one block and one bucket; the max with frame + 1 keeps at least
            // one frame per pass.
            const std::int64_t runEnd = std::min(blockStart + got, std::max(bucketEnd, frame + 1));
            double energy = bucketEnergy[static_cast<std::size_t>(bucket)];
            // Counts samples, frames × channels, so the bucket level below is a per-sample RMS.
            bucketSamples[static_cast<std::size_t>(bucket)] += (runEnd - frame) * channels;
            for (; frame < runEnd; ++frame) {
                for (int c = 0; c < channels; ++c, ++x) {
                    const double value = *x;
                    if (!std::isfinite(value))
                        refuse(AnalysisError::invalidSamples);
                    const double square = value * value;
                    energy += square;
                    peak = std::max(peak, std::abs(value));
                    nearFull += std::abs(value) >= nearFullScale ? 1 : 0;
                    totalEnergy += square;
                    if (loud.enabled())
                        loud.add(static_cast<std::size_t>(c), *x, square);
                }
                if (loud.enabled())
                    loud.endFrame(frame);
            }
            bucketEnergy[static_cast<std::size_t>(bucket)] = energy;
        }
        samplesRead += got * channels;
    }
    if (samplesRead == 0)
        refuse(AnalysisError::empty);

    WAVSignalSummary summary;
    summary.sampleRate = rate;
    summary.channels = channels;
    summary.durationSeconds = file.durationSeconds();
    // Level of the RMS over every sample of every channel.
    summary.averageDBFS = levelDBFS(std::sqrt(totalEnergy / static_cast<double>(samplesRead)));
    summary.peakDBFS = levelDBFS(peak);
    summary.frames = frames;
    summary.levelTimelineDBFS.reserve(bucketEnergy.size());
    for (std::size_t b = 0; b < bucketEnergy.size(); ++b) {
        // A bucket with no samples gets floorDBFS rather than a division by zero.
        summary.levelTimelineDBFS.push_back(
            bucketSamples[b] == 0
                ? floorDBFS
                : levelDBFS(std::sqrt(bucketEnergy[b] / static_cast<double>(bucketSamples[b]))));
    }
    summary.nearFullScaleFraction = static_cast<double>(nearFull) / static_cast<double>(samplesRead);
    summary.spectrum = loud.spectrum(rate);
    return summary;
}

std::optional<WAVSpectrumSnapshot> spectrum(const std::filesystem::path& path, double startSeconds)
{
    WAVAudioFile file = WAVAudioFile::openValidated(path);
    const double rate = file.sampleRate();
    // window is the frame count of one spectrum snapshot; below 1 there is nothing to analyze.
    const std::int64_t window = WAVSpectrumAnalyzer::windowFrameCount(file.frames(), rate);
    if (window < 1)
        return std::nullopt;
    const std::int64_t lastStart = file.frames() - window;
    // Example: at 12000 Hz with lastStart 120000 frames, starts up to 10.00001 s pass; 10.000005 s
    // passes and is clamped to frame 120000 below.
    if (!std::isfinite(startSeconds) || startSeconds < 0 ||
        startSeconds > static_cast<double>(lastStart) / rate + startTolerance)
        refuse(AnalysisError::invalidTime);

    const std::int64_t start = std::min(lastStart, static_cast<std::int64_t>(startSeconds * rate));
    const WAVChannelSamples samples = file.readFrames(start, window);
    // Bar 0: a window silent on every channel gives nothing.
    const auto channel = loudestChannel(samples, 0);
    if (!channel)
        return std::nullopt;
    return WAVSpectrumAnalyzer::analyze(samples[*channel], rate, start);
}

std::optional<WAVWaterfall> waterfall(const std::filesystem::path& path, double startSeconds,
                                      double durationSeconds)
{
    WAVAudioFile file = WAVAudioFile::openValidated(path);
    const double rate = file.sampleRate();
    // The start must lie inside the file and the duration in (0, 15] seconds.
    if (!std::isfinite(startSeconds) || startSeconds < 0 || !(startSeconds < file.durationSeconds()) ||
        !std::isfinite(durationSeconds) || !(durationSeconds > 0) ||
        durationSeconds > maximumWaterfallSeconds)
        refuse(AnalysisError::invalidTime);

    const auto start = static_cast<std::int64_t>(startSeconds * rate);
    // Clipped at the end: at 12000 Hz with 120000 frames, a start of 9 s and a duration of 15 s
    // give start 108000 and count 12000.
    const std::int64_t count =
        std::min(file.frames() - start, static_cast<std::int64_t>(durationSeconds * rate));
    if (count < minimumWaterfallFrames)
        return std::nullopt;
    const WAVChannelSamples samples = file.readFrames(start, count);
    // A silent section still renders, from the first channel.
    const std::size_t channel = loudestChannel(samples, -1).value_or(0);
    return WAVWaterfallAnalyzer::analyze(samples[channel], rate, static_cast<double>(start) / rate);
}

std::optional<WAVFrequencyMap> frequencyMap(const std::filesystem::path& path)
{
    WAVAudioFile file = WAVAudioFile::openValidated(path);
    const double rate = file.sampleRate();
    const std::int64_t window = WAVSpectrumAnalyzer::windowFrameCount(file.frames(), rate);
    if (window < 1)
        return std::nullopt;
    const std::int64_t lastStart = file.frames() - window;
    // A file no longer than one window has a single start position, too few to spread the windows
    // over.
    if (lastStart <= 0)
        return std::nullopt;

    WAVFrequencyMap map;
    WAVChannelSamples samples;
    for (std::int64_t k = 0; k < WAVFrequencyMap::windowCount; ++k) {
        // Even spacing by integer division: lastStart 3100 gives starts 0, 100, …, 3100, the first
        // and last at the file's ends.
        const std::int64_t start = lastStart * k / (WAVFrequencyMap::windowCount - 1);
        file.readFrames(start, window, samples);
        const auto channel = loudestChannel(samples, 0);
        // Every window gets an entry, absent when no channel has energy or the analyzer gives
        // none, so snapshot k always belongs to start k.
        map.snapshots.push_back(channel ? WAVSpectrumAnalyzer::analyze(samples[*channel], rate, start)
                                        : std::nullopt);
    }
    map.windowDurationSeconds = static_cast<double>(window) / rate;
    map.lastStartSeconds = static_cast<double>(lastStart) / rate;
    return map;
}

} // namespace velmo::WAVSignalAnalyzer
