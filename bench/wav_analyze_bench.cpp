// Time of WAVSignalAnalyzer::analyze on the largest 48 kHz files the size limit lets through, and of the
// refusal of a 600-s 48 kHz stereo 16-bit file (115.2 MB), which the 20 MiB limit turns away.
#include "ft8/audio/wav_signal_analyzer.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace velmo;
namespace fs = std::filesystem;

namespace
{

constexpr int sampleRate = 48'000;
constexpr int runs = 7;

// Band noise with a few tones, in blocks so the writer never holds the whole file.
void writeSignal(const fs::path& path, int format, int channels, std::int64_t frames)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        std::exit(1);
    }
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<float> block(4'096 * static_cast<std::size_t>(channels));
    for (std::int64_t done = 0; done < frames;) {
        const std::int64_t count = std::min<std::int64_t>(4'096, frames - done);
        for (std::int64_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(done + i) / sampleRate;
            for (int c = 0; c < channels; ++c) {
                const double tone = 0.2 * std::sin(2 * std::numbers::pi * (700 + 400 * c) * t);
                block[static_cast<std::size_t>(i * channels + c)] = static_cast<float>(tone) + noise(random);
            }
        }
        sf_writef_float(file, block.data(), count);
        done += count;
    }
    sf_close(file);
}

// A 16-bit PCM header over a hole: the refusal reads only the size, so the audio need not be written.
void writeSparsePCM16(const fs::path& path, int channels, std::int64_t frames)
{
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * channels * 2);
    auto u32 = [](std::ofstream& out, std::uint32_t v) {
        for (int s = 0; s < 32; s += 8)
            out.put(static_cast<char>((v >> s) & 0xff));
    };
    auto u16 = [](std::ofstream& out, std::uint16_t v) {
        out.put(static_cast<char>(v & 0xff));
        out.put(static_cast<char>(v >> 8));
    };
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    u32(out, dataBytes + 36);
    out.write("WAVEfmt ", 8);
    u32(out, 16);
    u16(out, 1);
    u16(out, static_cast<std::uint16_t>(channels));
    u32(out, sampleRate);
    u32(out, static_cast<std::uint32_t>(sampleRate * channels * 2));
    u16(out, static_cast<std::uint16_t>(channels * 2));
    u16(out, 16);
    out.write("data", 4);
    u32(out, dataBytes);
    out.close();
    fs::resize_file(path, 44 + static_cast<std::uintmax_t>(dataBytes));
}

template <class Call> void time(const char* name, const fs::path& path, Call call)
{
    std::vector<double> ms;
    std::string outcome;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        outcome = call();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s %10.1f MB  min %9.3f ms  median %9.3f ms  (%s)\n", name,
                static_cast<double>(fs::file_size(path)) / 1e6, ms.front(), ms[ms.size() / 2],
                outcome.c_str());
}

std::string summarise(const fs::path& path)
{
    const WAVSignalSummary summary = WAVSignalAnalyzer::analyze(path);
    char text[160];
    std::snprintf(text, sizeof text, "%.1f s, %d ch, average %.1f dBFS, loud section at %.0f Hz",
                  summary.durationSeconds, summary.channels, summary.averageDBFS,
                  summary.spectrum ? summary.spectrum->strongestFrequencyHz : 0.0);
    return text;
}

std::string refusal(const fs::path& path)
{
    try {
        WAVSignalAnalyzer::analyze(path);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "accepted";
}

} // namespace

int main()
{
    const fs::path folder = fs::temp_directory_path() / ("velmo-wav-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);

    // Exactly 20,971,520 bytes of 48 kHz stereo 16-bit audio: 5,242,869 frames, 109.2 s.
    const fs::path largestStereo = folder / "largest-48k-stereo-pcm16.wav";
    writeSignal(largestStereo, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2,
                (WAVSignalAnalyzer::maximumFileBytes - 44) / 4);
    // The full length at 48 kHz fits only as 4-bit IMA ADPCM in mono (about 14.4 MB); the coder pads the
    // last block, so 0.1 s is left for it to stay within 600 s.
    const fs::path fullLengthMono = folder / "600s-48k-mono-ima-adpcm.wav";
    writeSignal(fullLengthMono, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 5'999LL * sampleRate / 10);
    const fs::path refusedStereo = folder / "600s-48k-stereo-pcm16.wav";
    writeSparsePCM16(refusedStereo, 2, 600LL * sampleRate);

    time("largest accepted 48 kHz stereo PCM16", largestStereo, [&] { return summarise(largestStereo); });
    time("599.9 s 48 kHz mono IMA ADPCM", fullLengthMono, [&] { return summarise(fullLengthMono); });
    time("600 s 48 kHz stereo PCM16 (refused)", refusedStereo, [&] { return refusal(refusedStereo); });

    fs::remove_all(folder);
    return 0;
}
