/*
 * Writes WAV fixtures for the audio tests. header() builds a canonical 44-byte RIFF/WAVE header
 * with a 16-byte fmt chunk and a data chunk sized from a WAVLayout. writeWAV adds the data and,
 * optionally, zero trailing bytes; writePCM16 and writeFloat32 encode interleaved samples
 * little-endian first. writeSilentPCM16 writes only the header and grows the file with
 * resize_file, so large silent files need no sample buffer. TemporaryFolder makes a uniquely named
 * directory and removes it on destruction, and sine() builds float tones.
 */
#include "ft8/audio/wav_fixtures.h"

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <unistd.h>

namespace velmo::test
{

namespace
{

// Low byte first, as RIFF fields are little-endian.
void putU16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // Emits the four bytes from lowest to highest.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xff));
}

void putText(std::vector<std::uint8_t>& out, const char* text)
{
    // Copies the letters without the terminating null byte.
    out.insert(out.end(), text, text + std::strlen(text));
}

std::vector<std::uint8_t> header(const WAVLayout& layout, std::uint64_t dataBytes)
{
    // Bytes per frame: for example 2 channels × 16 bits / 8 = 4.
    const std::uint16_t blockAlign = static_cast<std::uint16_t>(layout.channels * layout.bitsPerSample / 8);
    std::vector<std::uint8_t> out;
    putText(out, "RIFF");
    // The RIFF size field counts the 36 header bytes after the size field itself plus the data;
    // the cast keeps only the low 32 bits.
    putU32(out, static_cast<std::uint32_t>(dataBytes + 36));
    putText(out, "WAVE");
    putText(out, "fmt ");
    putU32(out, 16);
    putU16(out, layout.formatTag);
    putU16(out, layout.channels);
    putU32(out, layout.sampleRate);
    // The byte rate is the sample rate times the block align, for example 12,000 × 2 = 24,000 for
    // mono 16-bit.
    putU32(out, layout.sampleRate * blockAlign);
    putU16(out, blockAlign);
    putU16(out, layout.bitsPerSample);
    putText(out, "data");
    putU32(out, static_cast<std::uint32_t>(dataBytes));
    return out;
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write becomes an exception, so a test never runs against a half-written
    // fixture.
    if (!out)
        throw std::runtime_error("cannot write fixture " + path.string());
}

} // namespace

TemporaryFolder::TemporaryFolder()
{
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The process id, a steady-clock tick count and a per-process counter together keep folder
    // names apart across processes and across folders made in one process.
    path_ =
        std::filesystem::temp_directory_path() / ("velmo-audio-test-" + std::to_string(::getpid()) + "-" +
                                                  std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder()
{
    // The error_code overload keeps remove_all from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void writeWAV(const std::filesystem::path& path, const WAVLayout& layout,
              const std::vector<std::uint8_t>& data, std::uint64_t trailingBytes)
{
    auto bytes = header(layout, data.size());
    bytes.insert(bytes.end(), data.begin(), data.end());
    writeBytes(path, bytes);
    if (trailingBytes > 0)
        std::filesystem::resize_file(path, bytes.size() + trailingBytes);
}

void writePCM16(const std::filesystem::path& path, std::uint32_t sampleRate, std::uint16_t channels,
                const std::vector<std::int16_t>& interleaved)
{
    std::vector<std::uint8_t> data;
    for (std::int16_t s : interleaved)
        putU16(data, static_cast<std::uint16_t>(s));
    // Format tag 1 is integer PCM; each sample is stored as its two's-complement bit pattern.
    writeWAV(path, {1, channels, sampleRate, 16}, data);
}

void writeFloat32(const std::filesystem::path& path, std::uint32_t sampleRate, std::uint16_t channels,
                  const std::vector<float>& interleaved)
{
    std::vector<std::uint8_t> data;
    for (float s : interleaved)
        putU32(data, std::bit_cast<std::uint32_t>(s));
    // Format tag 3 is IEEE float; bit_cast stores each float's exact bit pattern, including NaN
    // and infinity.
    writeWAV(path, {3, channels, sampleRate, 32}, data);
}

void writeSilentPCM16(const std::filesystem::path& path, std::uint32_t sampleRate, std::uint16_t channels,
                      std::uint64_t frames, std::uint64_t trailingBytes)
{
    // Two bytes per sample per channel.
    const std::uint64_t dataBytes = frames * channels * 2;
    const WAVLayout layout{1, channels, sampleRate, 16};
    writeBytes(path, header(layout, dataBytes));
    // Extending the header-only file fills the data, and any trailing bytes, with zeros, which is
    // silence for 16-bit PCM.
    std::filesystem::resize_file(path, 44 + dataBytes + trailingBytes);
}

std::vector<float> sine(double frequencyHz, double sampleRate, std::size_t count, double amplitude)
{
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * frequencyHz * static_cast<double>(i) / sampleRate));
    return out;
}

} // namespace velmo::test
