/*
 * Opens a WAV file from disk or from memory through libsndfile only after size, kind, header and
 * format checks, then reads frames either per channel with a finiteness test or as raw interleaved
 * blocks. Both openers end in checkedOpen, which either hands the reader, the file descriptor and
 * any memory source to one WAVAudioFile or closes them and throws. The object owns those three and
 * releases them in close, from its destructor or from move assignment. position_ mirrors the
 * reader's position, so seek can skip redundant calls; readFrames and readInterleaved keep it
 * current.
 */
#include "ft8/audio/wav_audio_file.h"
#include "ft8/audio/sample_rate.h"

#include "ft8/audio/wav_analysis_error.h"
#include "ft8/audio/wav_header.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace velmo
{

namespace
{

// Frames per read in readFrames; scratch_ holds this many frames times the channel count.
constexpr std::int64_t blockFrames = 4'096;

[[noreturn]] void throwErrno()
{
    throw std::system_error(errno, std::generic_category());
}

[[noreturn]] void refuse(WAVAnalysisError error)
{
    throw WAVAnalysisFailure(error);
}

// Size and kind come from stat before anything is opened, so a FIFO or device is never read.
void checkAttributes(const struct stat& attributes)
{
    if (!S_ISREG(attributes.st_mode))
        refuse(WAVAnalysisError::notWAV);
    if (attributes.st_size > WAVAudioFile::maximumFileBytes)
        refuse(WAVAnalysisError::tooLarge);
}

// Closes the descriptor on any throw between open and the hand-over to the reader; release gives
// it up once checkedOpen takes ownership.
class Descriptor
{
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

void checkHeader(int fd)
{
    std::uint8_t header[riffWaveHeaderBytes];
    std::size_t got = 0;
    while (got < riffWaveHeaderBytes) {
        // pread reads at explicit offsets and leaves the descriptor's own offset at 0 for the
        // reader opened on it next.
        const ssize_t n = ::pread(fd, header + got, riffWaveHeaderBytes - got, static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwErrno();
        }
        // End of file: a file shorter than the header leaves got short, and the header test below
        // then refuses it as notWAV.
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (!beginsWithRiffWaveHeader(std::span<const std::uint8_t>(header, got)))
        refuse(WAVAnalysisError::notWAV);
}

SNDFILE* handle(void* reader)
{
    return static_cast<SNDFILE*>(reader);
}

[[noreturn]] void throwReaderError(SNDFILE* reader)
{
    throw WAVReaderFailure(sf_strerror(reader));
}

} // namespace

WAVAudioFile WAVAudioFile::openValidated(const std::filesystem::path& path)
{
    struct stat attributes {
    };
    if (::stat(path.c_str(), &attributes) != 0)
        throwErrno();
    checkAttributes(attributes);

    // O_NONBLOCK keeps open from waiting should the path have become a FIFO after stat; O_CLOEXEC
    // keeps the descriptor out of child processes.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        throwErrno();
    // The path may have been swapped since stat; judge what was actually opened.
    if (::fstat(fd.get(), &attributes) != 0)
        throwErrno();
    checkAttributes(attributes);
    checkHeader(fd.get());

    SF_INFO info{};
    // SF_FALSE leaves the descriptor open on sf_close, which is why close() closes descriptor_
    // itself.
    SNDFILE* reader = sf_open_fd(fd.get(), SFM_READ, &info, SF_FALSE);
    if (reader == nullptr)
        throwReaderError(nullptr);
    return checkedOpen(reader, info.samplerate, info.channels, info.frames, fd.release(), nullptr);
}

// The bytes of a WAV file in memory and the reader's position in them.
struct WAVAudioFile::MemorySource {
    std::span<const std::uint8_t> bytes;
    sf_count_t position = 0;

    static MemorySource& of(void* user) { return *static_cast<MemorySource*>(user); }
    static sf_count_t length(void* user) { return static_cast<sf_count_t>(of(user).bytes.size()); }
    static sf_count_t seek(sf_count_t offset, int whence, void* user)
    {
        MemorySource& source = of(user);
        // Example: with length 100 and position 40, seek(−50, SEEK_CUR) gives −10 and returns −1,
        // leaving the position where it was.
        const sf_count_t from = whence == SEEK_CUR ? source.position : whence == SEEK_END ? length(user) : 0;
        const sf_count_t to = from + offset;
        if (to < 0 || to > length(user))
            return -1;
        source.position = to;
        return to;
    }
    static sf_count_t read(void* into, sf_count_t count, void* user)
    {
        MemorySource& source = of(user);
        // Example: with length 100, position 90 and count 20, n is 10; at the end n is 0, which
        // the reader takes as end of data.
        const sf_count_t n = std::clamp<sf_count_t>(length(user) - source.position, 0, count);
        std::memcpy(into, source.bytes.data() + source.position, static_cast<std::size_t>(n));
        source.position += n;
        return n;
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* user) { return of(user).position; }
};

WAVAudioFile WAVAudioFile::openValidated(std::span<const std::uint8_t> bytes)
{
    if (static_cast<std::int64_t>(bytes.size()) > maximumFileBytes)
        refuse(WAVAnalysisError::tooLarge);
    if (!beginsWithRiffWaveHeader(bytes))
        refuse(WAVAnalysisError::notWAV);
    // Held by pointer so the address given to the reader stays the same when the WAVAudioFile that
    // owns it is moved.
    auto memory = std::make_unique<MemorySource>(MemorySource{bytes, 0});
    SF_VIRTUAL_IO io{&MemorySource::length, &MemorySource::seek, &MemorySource::read, &MemorySource::write,
                     &MemorySource::tell};
    SF_INFO info{};
    SNDFILE* reader = sf_open_virtual(&io, SFM_READ, &info, memory.get());
    if (reader == nullptr)
        throwReaderError(nullptr);
    return checkedOpen(reader, info.samplerate, info.channels, info.frames, -1, std::move(memory));
}

WAVAudioFile WAVAudioFile::checkedOpen(void* opened, double rate, int channels, std::int64_t frames,
                                       int descriptor, std::unique_ptr<MemorySource> memory)
{
    SNDFILE* reader = handle(opened);
    // No object owns the reader or descriptor yet, so a refusal here must close both itself.
    const auto fail = [&](WAVAnalysisError error) {
        sf_close(reader);
        if (descriptor >= 0)
            ::close(descriptor);
        refuse(error);
    };
    // Example: at 48000 Hz, 28,800,000 frames last exactly 600 s and pass; one frame more fails as
    // unsupportedFormat. The format test comes first, so a zero-frame file in an unsupported
    // format is refused as unsupportedFormat, not empty.
    const bool supported = isSupportedSampleRate(rate) && (channels == 1 || channels == 2) && frames >= 0 &&
                           static_cast<double>(frames) / rate <= maximumDurationSeconds;
    if (!supported)
        fail(WAVAnalysisError::unsupportedFormat);
    if (frames == 0)
        fail(WAVAnalysisError::empty);
    WAVAudioFile file(descriptor, reader, rate, channels, frames);
    file.memory_ = std::move(memory);
    return file;
}

WAVAudioFile::WAVAudioFile(int descriptor, void* reader, double sampleRate, int channels, std::int64_t frames)
    : descriptor_(descriptor), reader_(reader), sampleRate_(sampleRate), channels_(channels), frames_(frames)
{
}

// The source is left with descriptor −1 and no reader, so its destructor closes nothing the new
// object now owns.
WAVAudioFile::WAVAudioFile(WAVAudioFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), reader_(std::exchange(other.reader_, nullptr)),
      sampleRate_(other.sampleRate_), channels_(other.channels_), frames_(other.frames_),
      memory_(std::move(other.memory_)), position_(other.position_), scratch_(std::move(other.scratch_))
{
}

WAVAudioFile& WAVAudioFile::operator=(WAVAudioFile&& other) noexcept
{
    if (this != &other) {
        // Releases this object's own reader, descriptor and memory before taking over the other's.
        close();
        descriptor_ = std::exchange(other.descriptor_, -1);
        reader_ = std::exchange(other.reader_, nullptr);
        memory_ = std::move(other.memory_);
        sampleRate_ = other.sampleRate_;
        channels_ = other.channels_;
        frames_ = other.frames_;
        position_ = other.position_;
        scratch_ = std::move(other.scratch_);
    }
    return *this;
}

WAVAudioFile::~WAVAudioFile()
{
    close();
}

void WAVAudioFile::close() noexcept
{
    if (reader_ != nullptr)
        sf_close(handle(reader_));
    if (descriptor_ >= 0)
        ::close(descriptor_);
    // The memory is reset only after sf_close, since the reader reads from it until then.
    reader_ = nullptr;
    descriptor_ = -1;
    memory_.reset();
}

void WAVAudioFile::seek(std::int64_t frame)
{
    // frame == frames_ is allowed: it puts the position at the end, where reads return 0.
    if (frame < 0 || frame > frames_)
        refuse(WAVAnalysisError::invalidSamples);
    if (frame == position_)
        return;
    if (sf_seek(handle(reader_), frame, SEEK_SET) < 0)
        throwReaderError(handle(reader_));
    position_ = frame;
}

std::int64_t WAVAudioFile::readInterleaved(std::span<float> interleaved)
{
    // Only whole frames: with 2 channels a span of 7 floats asks for 3 frames and the last float
    // is left untouched.
    const auto wanted = static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(channels_));
    if (wanted == 0)
        return 0;
    const sf_count_t got = sf_readf_float(handle(reader_), interleaved.data(), wanted);
    // A short read without a reader error is the end of the data and returns fewer frames; a short
    // read with one throws.
    if (got < wanted && sf_error(handle(reader_)) != SF_ERR_NO_ERROR)
        throwReaderError(handle(reader_));
    position_ += got;
    return got;
}

WAVChannelSamples WAVAudioFile::readFrames(std::int64_t start, std::int64_t count)
{
    WAVChannelSamples samples;
    readFrames(start, count, samples);
    return samples;
}

void WAVAudioFile::readFrames(std::int64_t start, std::int64_t count, WAVChannelSamples& into)
{
    // Comparing count with frames_ − start avoids computing start + count, which could overflow.
    if (start < 0 || count < 0 || count > frames_ - start)
        refuse(WAVAnalysisError::invalidSamples);
    into.resize(static_cast<std::size_t>(channels_));
    for (auto& channel : into)
        channel.resize(static_cast<std::size_t>(count));
    seek(start);
    scratch_.resize(static_cast<std::size_t>(blockFrames * channels_));

    std::int64_t done = 0;
    while (done < count) {
        const std::int64_t want = std::min(blockFrames, count - done);
        const std::int64_t got =
            readInterleaved(std::span<float>(scratch_).first(static_cast<std::size_t>(want * channels_)));
        // A read that returns no frames before count is reached is refused rather than looping
        // forever.
        if (got == 0)
            refuse(WAVAnalysisError::invalidSamples);
        const float* frame = scratch_.data();
        // Deinterleaves: with 2 channels the block L0 R0 L1 R1 puts L0, L1 in channel 0 and R0, R1
        // in channel 1, at offsets done and done + 1.
        for (std::int64_t i = 0; i < got; ++i) {
            for (int c = 0; c < channels_; ++c, ++frame) {
                if (!std::isfinite(*frame))
                    refuse(WAVAnalysisError::invalidSamples);
                into[static_cast<std::size_t>(c)][static_cast<std::size_t>(done + i)] = *frame;
            }
        }
        done += got;
    }
}

} // namespace velmo
