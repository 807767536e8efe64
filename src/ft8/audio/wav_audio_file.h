#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace velmo
{

// Samples of a frame range: one array per channel, full scale 1.0.
using WAVChannelSamples = std::vector<std::vector<float>>;

// A WAV file that passed validation; the engine's only way to read audio from disk.
// One object serves one thread; several objects may read the same file at once.
class WAVAudioFile
{
  public:
    static constexpr std::int64_t maximumFileBytes = 20'971'520;
    static constexpr double maximumDurationSeconds = 600;

    // Tests size, RIFF/WAVE header, format and frame count in that order, before any audio is decoded.
    // Throws WAVAnalysisFailure (tooLarge, notWAV, unsupportedFormat, empty), std::system_error from the
    // file system, or WAVReaderFailure from the audio reader. Anything but a regular file is notWAV.
    static WAVAudioFile openValidated(const std::filesystem::path& path);

    // The same for the bytes of a WAV file held in memory, which must outlive the object; read exactly as
    // the file with those bytes would be.
    static WAVAudioFile openValidated(std::span<const std::uint8_t> bytes);

    WAVAudioFile(WAVAudioFile&& other) noexcept;
    WAVAudioFile& operator=(WAVAudioFile&& other) noexcept;
    WAVAudioFile(const WAVAudioFile&) = delete;
    WAVAudioFile& operator=(const WAVAudioFile&) = delete;
    ~WAVAudioFile();

    double sampleRate() const noexcept { return sampleRate_; }
    int channels() const noexcept { return channels_; }
    std::int64_t frames() const noexcept { return frames_; }
    double durationSeconds() const noexcept { return static_cast<double>(frames_) / sampleRate_; }

    // Frames [start, start + count) of every channel. Throws WAVAnalysisFailure(invalidSamples) when the
    // range leaves the file, the read comes up short or a sample is not finite; WAVReaderFailure when the
    // reader fails. The second form reuses the storage of `into`.
    WAVChannelSamples readFrames(std::int64_t start, std::int64_t count);
    void readFrames(std::int64_t start, std::int64_t count, WAVChannelSamples& into);

    // Streaming access: moves the read position, and reads interleaved frames from it into `interleaved`
    // (whole frames only). Returns the frames read, 0 at the end; samples are not tested for finiteness.
    void seek(std::int64_t frame);
    std::int64_t position() const noexcept { return position_; }
    std::int64_t readInterleaved(std::span<float> interleaved);

  private:
    struct MemorySource;

    WAVAudioFile(int descriptor, void* reader, double sampleRate, int channels, std::int64_t frames);
    static WAVAudioFile checkedOpen(void* reader, double sampleRate, int channels, std::int64_t frames,
                                    int descriptor, std::unique_ptr<MemorySource> memory);
    void close() noexcept;

    int descriptor_ = -1;
    void* reader_ = nullptr; // SNDFILE*, kept out of this header
    double sampleRate_ = 0;
    int channels_ = 0;
    std::int64_t frames_ = 0;
    std::unique_ptr<MemorySource> memory_; // what the reader reads when the bytes are in memory
    std::int64_t position_ = 0;
    std::vector<float> scratch_; // interleaved block for readFrames
};

} // namespace velmo
