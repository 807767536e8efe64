// Decode latency of one live FT8 cycle, from the cycle's delivery to the decoded result: a real recording
// is cut into a captured cycle (its slot, the last 2 s of the recording before it as preceding audio) and
// decoded as the live driver does, first delivery then the second delivery with the following 2 s.
// Prints the times of every run, then min and median of both decodes.
//
//   live_decode_bench [--runs N] [--rate 12000|48000] [SLOT.wav [BEFORE.wav [AFTER.wav]]]
//
// Without files it takes the busiest 20 m recording of the test data. At 48,000 Hz the 12,000-Hz recordings
// are upsampled (linear interpolation), as a sound card would deliver them. Run it on two cores:
//   taskset -c 0,1 build/bench/live_decode_bench

#include "ft8/audio/wav_audio_file.h"
#include "live/cycles/live_digital_cycle_decoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace velmo;

namespace
{

int usage()
{
    std::fprintf(stderr, "usage: live_decode_bench [--runs N] [--rate 12000|48000] [SLOT.wav [BEFORE.wav "
                         "[AFTER.wav]]]\n");
    return 2;
}

// The first channel of the file at `rate`, exactly `seconds` long (cut or padded with silence).
std::vector<float> readAudio(const std::filesystem::path& path, double rate, double seconds)
{
    WAVAudioFile file = WAVAudioFile::openValidated(path);
    const std::vector<float> source = file.readFrames(0, file.frames())[0];
    const double step = file.sampleRate() / rate;
    std::vector<float> audio(static_cast<std::size_t>(std::llround(rate * seconds)), 0.0f);
    for (std::size_t k = 0; k < audio.size(); ++k) {
        const double position = k * step;
        const auto i = static_cast<std::size_t>(position);
        if (i + 1 >= source.size())
            break;
        const double fraction = position - i;
        audio[k] = static_cast<float>(source[i] * (1 - fraction) + source[i + 1] * fraction);
    }
    return audio;
}

PCM16Bytes pcm16(const std::vector<float>& samples, std::size_t first, std::size_t count)
{
    PCM16Bytes bytes;
    bytes.reserve(2 * count);
    for (std::size_t k = first; k < first + count; ++k) {
        const auto value =
            static_cast<std::int16_t>(std::lround(std::clamp(samples[k], -1.0f, 1.0f) * 32767));
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    }
    return bytes;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void printSummary(const char* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    std::printf("%-34s min %.3f s  median %.3f s  (%zu runs)\n", what, times.front(), median, n);
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 7;
    std::uint32_t rate = 48000;
    const std::filesystem::path busy =
        std::filesystem::path(VELMO_SOURCE_DIR) / "tests/data/ft8-real/20m_busy";
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--rate" && i + 1 < argc)
            rate = static_cast<std::uint32_t>(std::atoi(argv[++i]));
        else if (arg.starts_with("--"))
            return usage();
        else
            files.emplace_back(arg);
    }
    if (rate < 8000 || rate > 192000 || files.size() > 3)
        return usage();
    const std::filesystem::path defaults[] = {busy / "test_21.wav", busy / "test_20.wav",
                                              busy / "test_22.wav"};
    for (std::size_t i = files.size(); i < 3; ++i)
        files.push_back(i == 0 ? defaults[0] : defaults[i]);

    constexpr double period = 15.0;
    const std::size_t edge = 2 * rate;
    const std::vector<float> slot = readAudio(files[0], rate, period);
    const std::vector<float> before = readAudio(files[1], rate, period);
    const std::vector<float> after = readAudio(files[2], rate, period);

    LiveDigitalCapturedCycle first{DigitalSlotMode::ft8,
                                   1'797'000'000.0,
                                   rate,
                                   pcm16(slot, 0, slot.size()),
                                   pcm16(before, before.size() - edge, edge),
                                   std::nullopt};
    LiveDigitalCapturedCycle second = first;
    second.followingPCM16Samples = pcm16(after, 0, edge);

    std::printf("cycle %s at %u Hz, preceding audio from %s, following from %s\n",
                files[0].filename().c_str(), rate, files[1].filename().c_str(), files[2].filename().c_str());
    std::vector<double> fullTimes, followUpTimes;
    for (int run = 0; run < runs; ++run) {
        const auto delivered = std::chrono::steady_clock::now();
        const LiveDigitalDecodedCycle full = LiveDigitalCycleDecoder::decode(first, nullptr);
        fullTimes.push_back(secondsSince(delivered));
        const auto redelivered = std::chrono::steady_clock::now();
        const LiveDigitalDecodedCycle followUp = LiveDigitalCycleDecoder::decode(second, &full);
        followUpTimes.push_back(secondsSince(redelivered));
        std::printf("run %d: first delivery %.3f s, %zu messages; second delivery %.3f s, %zu messages\n",
                    run + 1, fullTimes.back(), full.messages.size(), followUpTimes.back(),
                    followUp.messages.size());
    }
    printSummary("first delivery (slot + lead scan)", fullTimes);
    printSummary("second delivery (tail scan)", followUpTimes);
    return 0;
}
