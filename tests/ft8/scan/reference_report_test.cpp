// Every decode report must stay byte for byte what the committed references hold: the real recordings of
// the test data and a few synthetic recordings, scanned as FT8 and as FT4. Speed work on the engine may
// change how the figures are reached, never the figures.
//
// To write the references anew (only when a decoding change is meant to change reports):
//   VELMO_WRITE_REFERENCE_REPORTS=1 build/tests/ft8/ft8_tests --gtest_filter='ReferenceReports*'

#include "ft8/report/digital_decode_report_builder.h"

#include "ft8/audio/wav_fixtures.h"
#include "ft8/support/signal_generator.h"
#include "ft8/support/vectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace velmo
{
namespace
{

namespace fs = std::filesystem;

// The references live in the source tree, so writing them anew changes the committed files; the
// recordings come from the test data folder.
const fs::path referenceFolder = fs::path(VELMO_SOURCE_DIR) / "tests/ft8/scan/reference_reports";
const fs::path realFolder = fs::path(VELMO_TEST_DATA_DIR) / "ft8-real";

struct ReferenceCase {
    std::string mode;      // "FT8" or "FT4"
    std::string recording; // path under ft8-real, or "synthetic/<name>"
};

// Replaces each non-alphanumeric character with '_', because test names may hold only letters,
// digits and underscores: FT8 with "synthetic/ft8-busy" becomes "FT8_synthetic_ft8_busy".
std::string caseName(const ::testing::TestParamInfo<ReferenceCase>& info)
{
    std::string name = info.param.mode + "_" + info.param.recording;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

// Counts only vectors of the asked mode and throws when the mode has too few.
const test::FT8TestVector& referenceVector(const std::string& mode, size_t index)
{
    size_t seen = 0;
    for (const auto& vector : test::ft8TestVectors())
        if (vector.mode == mode && seen++ == index)
            return vector;
    throw std::out_of_range("no such vector");
}

// The synthetic recordings: busy FT8 with close and overlapping signals, FT8 at 48 kHz in stereo over two
// sections, and FT4 at 12 and 44.1 kHz.
struct SyntheticRecording {
    std::string name;
    test::SignalSpec spec;
    std::vector<test::ToneTransmission> sent;
};

std::vector<SyntheticRecording> syntheticRecordings()
{
    // The channel is passed through to the transmission unchanged.
    const auto ft8 = [](size_t row, double start, double base, double amplitude, int channel = 0) {
        auto sent = test::ft8Transmission(referenceVector("FT8", row).tones, start, base, amplitude);
        sent.channel = channel;
        return sent;
    };
    const auto ft4 = [](size_t row, double start, double base, double amplitude) {
        return test::ft4Transmission(referenceVector("FT4", row).tones, start, base, amplitude);
    };
    std::vector<SyntheticRecording> out;
    // One 15 s FT8 section with ten signals. The pairs at 600/609, 1000/1006.25 and 2600/2611 Hz
    // lie a few hertz apart with staggered starts, and one signal starts at -0.7 s, before the
    // recording begins.
    out.push_back(
        {"ft8-busy",
         {12000, 15, 1, 0.05, 11},
         {ft8(0, 0.5, 600, 0.2), ft8(1, 0.62, 609, 0.02), ft8(2, 0.3, 1000, 0.05), ft8(3, 1.1, 1006.25, 0.1),
          ft8(4, -0.7, 1500, 0.06), ft8(5, 1.9, 2200, 0.015), ft8(6, 0.0, 2600, 0.3), ft8(7, 0.4, 2611, 0.01),
          ft8(8, 2.2, 3800, 0.04), ft8(9, 0.8, 210, 0.03)}});
    // 30 s at 48000 Hz makes two FT8 sections; rows 12 and 13 start at 15.4 and 16.0 s, in the
    // second.
    out.push_back({"ft8-48k-stereo",
                   {48000, 30, 2, 0.02, 12},
                   {ft8(10, 0.5, 900, 0.1, 1), ft8(11, 0.7, 1400, 0.05, 2), ft8(12, 15.4, 1800, 0.08),
                    ft8(13, 16.0, 1806, 0.02, 2)}});
    // 15 s of FT4 makes two 7.5 s sections; rows 3 and 4 start at 8.0 and 8.3 s, in the second.
    out.push_back({"ft4-busy",
                   {12000, 15, 1, 0.03, 13},
                   {ft4(0, 0.5, 700, 0.1), ft4(1, 0.52, 790, 0.03), ft4(2, 1.0, 1500, 0.05),
                    ft4(3, 8.0, 2100, 0.08), ft4(4, 8.3, 3200, 0.02)}});
    // One FT4 section at 44100 Hz.
    out.push_back({"ft4-44k1", {44100, 7.5, 1, 0.02, 14}, {ft4(5, 0.4, 1000, 0.1), ft4(6, 1.2, 1700, 0.04)}});
    return out;
}

// Real recordings: every one when the engine is optimised; a spread of them in the slow checked builds.
std::vector<ReferenceCase> referenceCases()
{
    std::vector<std::string> real;
    // Relative paths with forward slashes, sorted, so case order and names do not depend on the
    // platform or the directory order.
    for (const auto& entry : fs::recursive_directory_iterator(realFolder))
        if (entry.is_regular_file() && entry.path().extension() == ".wav")
            real.push_back(fs::relative(entry.path(), realFolder).generic_string());
    std::sort(real.begin(), real.end());
#ifndef NDEBUG
    // Checked builds keep every 17th recording, indexes 0, 17, 34 and so on: 40 recordings give 3.
    std::vector<std::string> spread;
    for (size_t i = 0; i < real.size(); i += 17)
        spread.push_back(real[i]);
    real = spread;
#endif
    std::vector<ReferenceCase> cases;
    // Every recording is scanned in both modes, synthetic FT4 ones as FT8 too, so a refusal or
    // stop in the wrong mode is itself part of the reference.
    for (const std::string mode : {"FT8", "FT4"}) {
        for (const auto& recording : real)
            cases.push_back({mode, recording});
        for (const auto& synthetic : syntheticRecordings())
            cases.push_back({mode, "synthetic/" + synthetic.name});
    }
    return cases;
}

// A fixed report time, so reports do not depend on when the test runs.
const std::chrono::system_clock::time_point referenceTime =
    std::chrono::system_clock::time_point(std::chrono::seconds(1'767'225'600)); // 2026-01-01T00:00:00Z

// The report as the page would save it, or "refused: <description>" for a recording the scan refuses.
std::string reportText(const std::string& mode, const fs::path& recording)
{
    const std::string name = recording.filename().string();
    try {
        DigitalDecodeReport report;
        if (mode == "FT8") {
            FT8ScanCancellation token;
            // A scan that stops on a failure gives "stopped: <description>" instead of its report.
            // A thrown refusal gives "refused: …". Each text ends in a newline.
            const auto result = FT8RecordingScan::scan(recording, token, std::nullopt, {});
            report = DigitalDecodeReportBuilder::ft8(result, name, "reference", referenceTime);
            if (result.failure)
                return "stopped: " + result.failure->description + "\n";
        } else {
            FT4ScanCancellation token;
            const auto result = FT4RecordingScan::scan(recording, token, std::nullopt, {});
            report = DigitalDecodeReportBuilder::ft4(result, name, "reference", referenceTime);
            if (result.failure)
                return "stopped: " + result.failure->description + "\n";
        }
        const auto bytes = report.encodedData();
        return std::string(bytes.begin(), bytes.end()) + "\n";
    } catch (const std::exception& refused) {
        return std::string("refused: ") + refused.what() + "\n";
    }
}

// Reads both texts line by line and names the first line that differs or is missing on one side.
// Equal lines with unequal strings, such as "a\n" against "a", give "same lines, different bytes".
std::string firstDifference(const std::string& expected, const std::string& actual)
{
    std::istringstream a(expected), b(actual);
    std::string left, right;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, left));
        const bool moreB = static_cast<bool>(std::getline(b, right));
        if (!moreA && !moreB)
            return "same lines, different bytes";
        if (!moreA || !moreB || left != right)
            return "line " + std::to_string(line) + ": expected \"" + (moreA ? left : "<end>") +
                   "\", got \"" + (moreB ? right : "<end>") + "\"";
    }
}

class ReferenceReports : public ::testing::TestWithParam<ReferenceCase>
{
};

TEST_P(ReferenceReports, ScanGivesTheCommittedReport)
{
    const ReferenceCase& c = GetParam();
    // The folder exists only for synthetic cases and lives to the end of the test, after the scan
    // has read the file.
    std::optional<test::TemporaryFolder> folder;
    fs::path recording = realFolder / c.recording;
    // Synthetic recordings are rendered anew on each run, so the byte comparison holds only if the
    // same spec renders the same samples each time.
    if (c.recording.starts_with("synthetic/")) {
        const auto all = syntheticRecordings();
        const auto it = std::find_if(all.begin(), all.end(),
                                     [&](const auto& s) { return "synthetic/" + s.name == c.recording; });
        ASSERT_NE(it, all.end());
        folder.emplace();
        recording = folder->file(it->name + ".wav");
        test::writeWav(recording, test::renderSignal(it->spec, it->sent),
                       static_cast<int>(it->spec.sampleRate));
    }
    const std::string actual = reportText(c.mode, recording);
    // The reference mirrors mode and recording with the extension set to .json:
    // "synthetic/ft8-busy" scanned as FT8 maps to FT8/synthetic/ft8-busy.json.
    fs::path reference = referenceFolder / c.mode / c.recording;
    reference.replace_extension(".json");

    // Any value of the variable turns on writing; the test then skips instead of comparing.
    if (std::getenv("VELMO_WRITE_REFERENCE_REPORTS")) {
        fs::create_directories(reference.parent_path());
        // Binary mode writes the bytes unchanged, as the comparison reads them back.
        std::ofstream(reference, std::ios::binary) << actual;
        GTEST_SKIP() << "wrote " << reference;
    }
    std::ifstream stream(reference, std::ios::binary);
    ASSERT_TRUE(stream) << "no reference report at " << reference;
    const std::string expected{std::istreambuf_iterator<char>(stream), {}};
    // EXPECT_TRUE keeps the message to the first differing line instead of both whole reports.
    EXPECT_TRUE(expected == actual) << c.mode << " report of " << c.recording << " changed, "
                                    << firstDifference(expected, actual);
}

// The case list is built once when the program starts, and each case is named by caseName.
INSTANTIATE_TEST_SUITE_P(Recordings, ReferenceReports, ::testing::ValuesIn(referenceCases()), caseName);

} // namespace
} // namespace velmo
