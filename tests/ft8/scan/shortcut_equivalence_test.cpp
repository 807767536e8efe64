// Each exact shortcut of the engine against the slow path it replaced, on the real recordings: every
// timing candidate of every section, every decode and the report the page saves must be the same, to the
// last bit.
//
//   refinement powers kept across grid hits  <->  every power measured afresh, one thread
//   residuals decoded from memory            <->  each residual written to a temporary file and read back
//   sections side by side on the cores       <->  sections one after another on the calling thread

#include "ft8/report/digital_decode_report_builder.h"
#include "ft8/runtime/slow_paths.h"

#include "ft8/audio/wav_audio_file.h"
#include "ft8/audio/wav_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace velmo
{
namespace
{

namespace fs = std::filesystem;

const fs::path realRecordingFolder = fs::path(VELMO_TEST_DATA_DIR) / "ft8-real";

// The slow paths chosen for one scope; the shortcuts come back on every way out.
class SlowPathsScope
{
  public:
    explicit SlowPathsScope(const EngineSlowPaths& paths) { setEngineSlowPaths(paths); }
    SlowPathsScope(const SlowPathsScope&) = delete;
    SlowPathsScope& operator=(const SlowPathsScope&) = delete;
    ~SlowPathsScope() { setEngineSlowPaths({}); }
};

std::string exact(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

template <typename Sync> std::string syncText(const Sync& s)
{
    return exact(s.startSeconds) + " s " + exact(s.baseFrequencyHz) + " Hz ch" +
           std::to_string(s.channelNumber) + " " + std::to_string(s.matchingSymbols) + "/" +
           std::to_string(s.evaluatedSymbols) + " " +
           (s.meanExpectedAdvantageDB ? exact(*s.meanExpectedAdvantageDB) : "-") + " dB";
}

// Everything a scan found, section by section, then the report as the page would save it.
template <typename Result> std::string describe(const Result& result, const std::string& report)
{
    std::ostringstream out;
    out << "sections " << result.segments.size() << "/" << result.totalSegments
        << (result.completed ? " completed" : "")
        << (result.failure ? " failed: " + result.failure->description : "") << "\n";
    for (const auto& segment : result.segments) {
        out << "section at " << exact(segment.search.segmentStartSeconds) << " s\n";
        for (const auto& candidate : segment.search.candidates)
            out << "  candidate " << syncText(candidate) << "\n";
        out << "  inspected " << segment.batch.inspectedCount << ", read failures "
            << segment.batch.readFailureCount << "\n";
        for (const auto& decoded : segment.batch.validated) {
            out << "  decoded " << syncText(decoded.sync) << " offset " << exact(decoded.frequencyOffsetHz)
                << " Hz";
            if constexpr (requires { decoded.decode.validatedCodeword; })
                out << " " << decoded.decode.validatedCodeword.value_or("-")
                    << (decoded.usedInterferenceCancellation ? " from a residual" : "");
            else
                out << " timing " << exact(decoded.timingOffsetSeconds) << " s";
            out << "\n";
        }
    }
    return out.str() + report;
}

const std::chrono::system_clock::time_point reportTime{std::chrono::seconds(1'767'225'600)};

// The whole-recording scan of one mode, described in full; a refused recording gives its refusal.
std::string scanText(const std::string& mode, const fs::path& recording)
{
    const std::string name = recording.filename().string();
    try {
        if (mode == "FT8") {
            FT8ScanCancellation token;
            const auto result = FT8RecordingScan::scan(recording, token, std::nullopt, {});
            const auto bytes =
                DigitalDecodeReportBuilder::ft8(result, name, "test", reportTime).encodedData();
            return describe(result, std::string(bytes.begin(), bytes.end()));
        }
        FT4ScanCancellation token;
        const auto result = FT4RecordingScan::scan(recording, token, std::nullopt, {});
        const auto bytes = DigitalDecodeReportBuilder::ft4(result, name, "test", reportTime).encodedData();
        return describe(result, std::string(bytes.begin(), bytes.end()));
    } catch (const std::exception& refused) {
        return std::string("refused: ") + refused.what();
    }
}

// The first line where two descriptions part.
std::string firstPartingLine(const std::string& fast, const std::string& slow)
{
    std::istringstream a(fast), b(slow);
    std::string left, right;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, left));
        const bool moreB = static_cast<bool>(std::getline(b, right));
        if (!moreA && !moreB)
            return "none";
        if (!moreA || !moreB || left != right)
            return "line " + std::to_string(line) + ": shortcut \"" + (moreA ? left : "<end>") +
                   "\", slow path \"" + (moreB ? right : "<end>") + "\"";
    }
}

// Every real recording when the engine is optimised; a spread of them in the slow checked builds.
std::vector<std::string> realRecordings()
{
    std::vector<std::string> all;
    for (const auto& entry : fs::recursive_directory_iterator(realRecordingFolder))
        if (entry.is_regular_file() && entry.path().extension() == ".wav")
            all.push_back(fs::relative(entry.path(), realRecordingFolder).generic_string());
    std::sort(all.begin(), all.end());
#ifndef NDEBUG
    std::vector<std::string> spread;
    for (std::size_t i = 0; i < all.size(); i += 17)
        spread.push_back(all[i]);
    all = spread;
#endif
    return all;
}

std::string recordingName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

void expectSameScans(const std::vector<std::string>& modes, const fs::path& recording,
                     const EngineSlowPaths& slowPath)
{
    for (const std::string& mode : modes) {
        SCOPED_TRACE(mode);
        const std::string fast = scanText(mode, recording);
        std::string slow;
        {
            const SlowPathsScope scope(slowPath);
            slow = scanText(mode, recording);
        }
        EXPECT_TRUE(fast == slow) << firstPartingLine(fast, slow);
    }
}

class RealRecordingShortcuts : public ::testing::TestWithParam<std::string>
{
  protected:
    fs::path recording() const { return realRecordingFolder / GetParam(); }
};

TEST_P(RealRecordingShortcuts, KeptRefinementPowersGiveWhatFreshMeasurementsGive)
{
    expectSameScans({"FT8", "FT4"}, recording(), {.refinementPowersMeasuredAfresh = true});
}

TEST_P(RealRecordingShortcuts, ResidualsDecodedFromMemoryGiveWhatResidualFilesGive)
{
    // Only FT8 scans have the overlap pass; most of these recordings have a residual decoded.
    expectSameScans({"FT8"}, recording(), {.residualsThroughFiles = true});
}

INSTANTIATE_TEST_SUITE_P(Recordings, RealRecordingShortcuts, ::testing::ValuesIn(realRecordings()),
                         recordingName);

// Real recordings one after another in one file, a different set on each of two channels, so that a
// whole-recording scan has many sections to share out.
fs::path joinedRecording(const test::TemporaryFolder& folder, std::size_t sectionCount)
{
    std::vector<fs::path> busy;
    for (const auto& entry : fs::directory_iterator(realRecordingFolder / "20m_busy"))
        if (entry.path().extension() == ".wav")
            busy.push_back(entry.path());
    std::sort(busy.begin(), busy.end());
    if (busy.size() < 2 * sectionCount)
        throw std::runtime_error("too few busy recordings");
    std::vector<std::int16_t> channels[2];
    for (std::size_t i = 0; i < 2 * sectionCount; ++i) {
        WAVAudioFile file = WAVAudioFile::openValidated(busy[i]);
        if (file.sampleRate() != 12'000 || file.channels() != 1)
            throw std::runtime_error("not a 12,000-Hz mono recording: " + busy[i].string());
        const WAVChannelSamples samples = file.readFrames(0, file.frames());
        for (const float sample : samples[0])
            channels[i % 2].push_back(static_cast<std::int16_t>(std::lround(sample * 32'768.0f)));
    }
    const std::size_t frames = std::min(channels[0].size(), channels[1].size());
    std::vector<std::int16_t> interleaved;
    for (std::size_t i = 0; i < frames; ++i) {
        interleaved.push_back(channels[0][i]);
        interleaved.push_back(channels[1][i]);
    }
    const fs::path path = folder.file("joined.wav");
    test::writePCM16(path, 12'000, 2, interleaved);
    return path;
}

TEST(JoinedRealRecordings, SectionsSideBySideGiveWhatSectionsInOrderGive)
{
    // With a single core the scan takes its sections in order either way, and the test shows nothing.
#ifdef NDEBUG
    constexpr std::size_t sections = 6;
#else
    constexpr std::size_t sections = 2;
#endif
    const test::TemporaryFolder folder;
    const fs::path joined = joinedRecording(folder, sections);
    ASSERT_EQ(WAVAudioFile::openValidated(joined).durationSeconds(), 15.0 * sections);
    expectSameScans({"FT8", "FT4"}, joined, {.sectionsOneAfterAnother = true});
}

} // namespace
} // namespace velmo
