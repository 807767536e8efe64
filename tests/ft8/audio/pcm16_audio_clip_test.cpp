/*
 * Exercises PCM16AudioClip: which clips analyze() and frequencyMap() accept, the levels and
 * loudest-window spectrum that analysis reports, short and silent clips, the frequency map's
 * capped window, and the RIFF/WAVE bytes from wavData(). The helpers pack signed 16-bit values
 * into the clip's byte samples low byte first, make tones from test::sine, and read little-endian
 * header fields back out of wavData() output. The WAV test then writes those bytes to disk and
 * reads them back through WAVAudioFile::openValidated, so the writer is checked against the
 * engine's reader.
 */
#include "ft8/audio/pcm16_audio_clip.h"
#include "ft8/audio/wav_audio_file.h"
#include "ft8/audio/wav_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace velmo
{
namespace
{

// Builds a clip from signed sample values, two bytes per value, low byte first; for example -2 is
// 0xfffe and becomes the bytes 0xfe, 0xff.
PCM16AudioClip clipOf(std::uint32_t rate, const std::vector<std::int16_t>& values)
{
    PCM16AudioClip clip{rate, {}};
    for (std::int16_t v : values) {
        // The cast to uint16 comes first so the mask and shift work on the two's-complement bit
        // pattern rather than on a sign-extended int.
        clip.samples.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) & 0xff));
        clip.samples.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
    }
    return clip;
}

std::vector<std::int16_t> sinePCM16(double frequencyHz, double rate, std::size_t count, double amplitude)
{
    std::vector<std::int16_t> out;
    for (float x : test::sine(frequencyHz, rate, count, amplitude))
        out.push_back(static_cast<std::int16_t>(std::lround(x * 32'767.0f)));
    return out;
}

std::uint32_t u32At(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    // The top byte is widened to uint32 before shifting, because a byte of 0x80 or more promoted
    // to int and shifted by 24 would overflow int.
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

std::uint16_t u16At(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

TEST(PCM16AudioClip, MeasuresOnlyValidClips)
{
    struct Case {
        const char* name;
        PCM16AudioClip clip;
        bool valid;
    };
    // 120,000 samples at 8,000 Hz is exactly 15 s. That is the longest clip accepted, so adding
    // one more sample (bytes 1, 0, the value 1) must be refused.
    auto fifteenSeconds = clipOf(8'000, sinePCM16(1'000, 8'000, 120'000, 0.5));
    auto oneMore = fifteenSeconds;
    oneMore.samples.insert(oneMore.samples.end(), {1, 0});
    auto odd = fifteenSeconds;
    // Dropping the last byte leaves 239,999 bytes, which is not a whole number of 16-bit samples.
    odd.samples.pop_back();
    // The 7,999 Hz and 192,001 Hz clips sit one hertz outside the 8,000–192,000 Hz range that
    // isSupportedSampleRate accepts.
    const Case cases[] = {
        {"exactly 15 s", fifteenSeconds, true},
        {"15 s and one sample", oneMore, false},
        {"odd byte count", odd, false},
        {"no bytes", PCM16AudioClip{8'000, {}}, false},
        {"7,999 Hz", clipOf(7'999, sinePCM16(1'000, 7'999, 8'000, 0.5)), false},
        {"192,001 Hz", clipOf(192'001, sinePCM16(1'000, 192'001, 8'000, 0.5)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // analyze() and frequencyMap() must reach the same verdict on every case.
        EXPECT_EQ(c.clip.analyze().has_value(), c.valid);
        EXPECT_EQ(c.clip.frequencyMap().has_value(), c.valid);
    }
    // Even though the odd-length clip is refused, durationSeconds still counts its whole samples:
    // 239,999 bytes / 2 = 119,999 samples over 8,000 Hz.
    EXPECT_DOUBLE_EQ(odd.durationSeconds(), 119'999 / 8'000.0);
}

TEST(PCM16AudioClip, AnalysesLevelsAndTheLoudestWindow)
{
    // Two 8,192-sample windows at 12,000 Hz: a quiet one, then a louder 1,500 Hz tone.
    auto values = sinePCM16(600, 12'000, 8'192, 0.1);
    const auto loud = sinePCM16(1'500, 12'000, 8'192, 0.5);
    values.insert(values.end(), loud.begin(), loud.end());
    // Putting both extremes into the quiet window makes the peak 0 dBFS and gives 2
    // near-full-scale samples out of 16,384, as checked below.
    values[5] = -32'768;
    values[6] = 32'767;
    const auto analysis = clipOf(12'000, values).analyze();
    ASSERT_TRUE(analysis);
    EXPECT_DOUBLE_EQ(analysis->durationSeconds, 16'384 / 12'000.0);
    EXPECT_EQ(analysis->peakDBFS, 0) << "-32,768 is full scale";
    EXPECT_DOUBLE_EQ(analysis->nearFullScaleFraction, 2.0 / 16'384);
    // A sine of amplitude a has mean power a²/2. Averaging the two equal halves gives (0.1²/2 +
    // 0.5²/2) / 2 = (0.01 + 0.25) / 4; the two extreme samples shift this only slightly, which the
    // 0.05 dB tolerance absorbs.
    EXPECT_NEAR(analysis->averageDBFS, 10 * std::log10((0.01 + 0.25) / 4), 0.05);
    ASSERT_TRUE(analysis->spectrum);
    // The spectrum comes from the louder second window, which starts at sample 8,192, about 0.683
    // s in.
    EXPECT_DOUBLE_EQ(analysis->spectrum->startSeconds, 8'192 / 12'000.0);
    EXPECT_NEAR(analysis->spectrum->strongestFrequencyHz, 1'500, analysis->spectrum->resolutionHz);
}

TEST(PCM16AudioClip, ShortAndSilentClips)
{
    // 1,000 samples is shorter than one 8,192-sample window, so levels are reported but there is
    // no spectrum and no map.
    const auto shortClip = clipOf(12'000, sinePCM16(1'000, 12'000, 1'000, 0.5));
    ASSERT_TRUE(shortClip.analyze());
    EXPECT_FALSE(shortClip.analyze()->spectrum);
    EXPECT_FALSE(shortClip.frequencyMap());

    const auto oneWindow = clipOf(12'000, sinePCM16(1'000, 12'000, 8'192, 0.5));
    ASSERT_TRUE(oneWindow.analyze());
    EXPECT_TRUE(oneWindow.analyze()->spectrum);
    EXPECT_FALSE(oneWindow.frequencyMap()) << "no room for a second window";

    // 24,000 zero samples make 2 s of silence: both levels sit at the -120 dBFS floor, there is no
    // strongest frequency, and the map holds 32 empty snapshots.
    const auto silent = clipOf(12'000, std::vector<std::int16_t>(24'000, 0));
    const auto analysis = silent.analyze();
    ASSERT_TRUE(analysis);
    EXPECT_EQ(analysis->averageDBFS, -120);
    EXPECT_EQ(analysis->peakDBFS, -120);
    EXPECT_EQ(analysis->nearFullScaleFraction, 0);
    EXPECT_FALSE(analysis->spectrum);
    const auto map = silent.frequencyMap();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->snapshots, std::vector<std::optional<WAVSpectrumSnapshot>>(32));
}

TEST(PCM16AudioClip, FrequencyMapCapsItsWindow)
{
    // 10 s at 96 kHz: the full window would be 65,536 samples, the map takes 32,768.
    const auto map = clipOf(96'000, sinePCM16(1'000, 96'000, 960'000, 0.5)).frequencyMap();
    ASSERT_TRUE(map);
    ASSERT_EQ(map->snapshots.size(), 32u);
    EXPECT_DOUBLE_EQ(map->windowDurationSeconds, 32'768 / 96'000.0);
    // The last window starts at 960,000 − 32,768 = 927,232 samples, about 9.66 s.
    EXPECT_DOUBLE_EQ(map->lastStartSeconds, 927'232 / 96'000.0);
    ASSERT_TRUE(map->snapshots[7]);
    // The 32 snapshot starts are spread from 0 to the last start in 31 steps; snapshot 7 starts at
    // 927,232 × 7 / 31 = 209,373 samples after integer division.
    EXPECT_DOUBLE_EQ(map->snapshots[7]->startSeconds, static_cast<double>(927'232 * 7 / 31) / 96'000);
    // The bin width is the rate over the window length: 96,000 / 32,768 ≈ 2.93 Hz.
    EXPECT_DOUBLE_EQ(map->snapshots[7]->resolutionHz, 96'000 / 32'768.0);
}

TEST(PCM16AudioClip, WAVDataHasTheCanonicalHeader)
{
    const auto values = sinePCM16(1'000, 12'000, 90'000, 0.5);
    const auto clip = clipOf(12'000, values);
    const auto bytes = clip.wavData();
    // 90,000 samples make 180,000 data bytes, plus the 44-byte header.
    ASSERT_EQ(bytes.size(), 180'044u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // The RIFF size field counts everything after its own 8 bytes: 180,044 − 8 = 180,036.
    EXPECT_EQ(u32At(bytes, 4), 180'036u);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32At(bytes, 16), 16u);
    // Format tag 1 and 1 channel; then the byte rate is 12,000 Hz × 2 bytes = 24,000, the block
    // align is 2 and there are 16 bits per sample.
    EXPECT_EQ(u16At(bytes, 20), 1u);
    EXPECT_EQ(u16At(bytes, 22), 1u);
    EXPECT_EQ(u32At(bytes, 24), 12'000u);
    EXPECT_EQ(u32At(bytes, 28), 24'000u);
    EXPECT_EQ(u16At(bytes, 32), 2u);
    EXPECT_EQ(u16At(bytes, 34), 16u);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(u32At(bytes, 40), 180'000u);
    EXPECT_TRUE(std::equal(clip.samples.begin(), clip.samples.end(), bytes.begin() + 44));

    // The engine's own reader takes the file back sample for sample.
    test::TemporaryFolder folder;
    const auto path = folder.file("clip.wav");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto file = WAVAudioFile::openValidated(path);
    EXPECT_EQ(file.frames(), 90'000);
    EXPECT_EQ(file.sampleRate(), 12'000);
    const auto read = file.readFrames(0, 90'000)[0];
    // Checks every 1,237th sample; the reader scales 16-bit values by 1/32,768, so value v reads
    // back as v / 32,768.
    for (std::size_t i = 0; i < read.size(); i += 1'237)
        ASSERT_EQ(read[i], static_cast<float>(values[i]) / 32'768.0f) << i;
}

TEST(PCM16AudioClip, WAVDataRefusesSizesTheHeaderCannotHold)
{
    // The byte rate of 2^31 Hz would wrap the 32-bit field.
    EXPECT_TRUE(clipOf(0x8000'0000u, {1, 2}).wavData().empty());
    // A rate of 0x7fff'ffff times 2 bytes still fits in 32 bits, so the full 48 bytes are written
    // (44 header bytes plus two samples).
    EXPECT_EQ(clipOf(0x7fff'ffffu, {1, 2}).wavData().size(), 48u);
    // Written whatever the measurements would say of it.
    EXPECT_EQ(clipOf(7'999, {}).wavData().size(), 44u);
}

} // namespace
} // namespace velmo
