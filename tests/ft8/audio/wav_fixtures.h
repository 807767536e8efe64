#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmo::test
{

// A unique folder under the system temporary directory, removed with its contents.
class TemporaryFolder
{
  public:
    TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();
    std::filesystem::path file(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

struct WAVLayout {
    std::uint16_t formatTag = 1; // 1 integer PCM, 3 IEEE float
    std::uint16_t channels = 1;
    std::uint32_t sampleRate = 12'000;
    std::uint16_t bitsPerSample = 16;
};

// Writes a canonical 44-byte-header WAV around `data`, then `trailingBytes` zero bytes after the data chunk.
void writeWAV(const std::filesystem::path& path, const WAVLayout& layout,
              const std::vector<std::uint8_t>& data, std::uint64_t trailingBytes = 0);

// Interleaved 16-bit PCM frames.
void writePCM16(const std::filesystem::path& path, std::uint32_t sampleRate, std::uint16_t channels,
                const std::vector<std::int16_t>& interleaved);

// Interleaved 32-bit float frames.
void writeFloat32(const std::filesystem::path& path, std::uint32_t sampleRate, std::uint16_t channels,
                  const std::vector<float>& interleaved);

// A silent 16-bit file of `frames` frames; the data is a hole in a sparse file, so long files cost no disk.
void writeSilentPCM16(const std::filesystem::path& path, std::uint32_t sampleRate, std::uint16_t channels,
                      std::uint64_t frames, std::uint64_t trailingBytes = 0);

// A full-scale sine of `frequencyHz`, as floats.
std::vector<float> sine(double frequencyHz, double sampleRate, std::size_t count, double amplitude = 1.0);

} // namespace velmo::test
