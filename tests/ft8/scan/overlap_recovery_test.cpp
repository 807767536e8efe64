/*
 * Tests recovering a weak FT8 signal hidden under a strong one. FT8RecordingScan decodes the
 * strong signal and FT8InterferenceCanceller subtracts it; the residual is then decoded and the
 * result marked as interference recovery. The tests also cover a stopped token and a start range.
 * They check that residual files are created owner-only with a fixed name prefix, removed when an
 * exception leaves their scope, and that subtract refuses bad input. TemporaryFolderOverride
 * points TMPDIR at a test folder so that leftover files can be counted.
 */
#include "ft8/audio/temporary_wav_file.h"
#include "ft8/scan/ft8_interference_canceller.h"
#include "ft8/scan/ft8_recording_scan.h"

#include "ft8/audio/wav_fixtures.h"
#include "ft8/support/signal_generator.h"
#include "ft8/support/vectors.h"
#include "ft8/sync/sync_file_entries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sys/stat.h>

namespace velmo
{
namespace
{

// Points the temporary folder at an empty folder of the test's own, so residual files can be counted.
class TemporaryFolderOverride
{
  public:
    // The earlier TMPDIR is saved so the destructor can restore it, or unset it if there was none.
    explicit TemporaryFolderOverride(const std::filesystem::path& folder)
    {
        if (const char* old = std::getenv("TMPDIR"))
            previous_ = old;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolderOverride()
    {
        if (previous_)
            setenv("TMPDIR", previous_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

  private:
    std::optional<std::string> previous_;
};

// The folder must exist, since directory_iterator throws otherwise.
size_t entries(const std::filesystem::path& folder)
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

const test::FT8TestVector& strongVector()
{
    return test::ft8TestVectors()[0];
}
const test::FT8TestVector& weakVector()
{
    return test::ft8TestVectors()[4];
}

TEST(FT8OverlapRecoveryTest, WeakSignalBesideAStrongOneIsDecodedFromTheResidual)
{
    test::TemporaryFolder folder;
    const auto residualFolder = folder.file("tmp");
    std::filesystem::create_directory(residualFolder);
    const TemporaryFolderOverride tmp(residualFolder);

    // A weaker signal one tone step above and 0.3 s after a strong one: its tones sit under the strong
    // signal's, so the first batch cannot read it.
    const auto path = folder.file("overlap.wav");
    test::writeWav(path,
                   test::renderSignal({12000, 15, 1, 0.02, 7},
                                      {test::ft8Transmission(strongVector().tones, 0.5, 1000, 0.3),
                                       test::ft8Transmission(weakVector().tones, 0.8, 1006.25, 0.09)}),
                   12000);
    // The search and one batch alone find only the strong signal.
    const auto search = WAVSignalAnalyzer::searchFT8Sync(path, 0);
    const auto first = FT8CandidateBatch::inspect(path, search.candidates);
    ASSERT_EQ(first.readableMessages().size(), 1u);
    EXPECT_EQ(first.readableMessages()[0].message.text, strongVector().normalised);

    FT8ScanCancellation token;
    const auto result = FT8RecordingScan::scan(path, token, {}, {});
    const auto readable = result.readableMessages();
    ASSERT_EQ(readable.size(), 2u);
    // The residual's decode comes after the first pass's decode.
    const FT8ValidatedCandidate& recovered = readable[1];
    EXPECT_EQ(recovered.message.text, weakVector().normalised);
    EXPECT_TRUE(recovered.usedInterferenceCancellation);
    EXPECT_EQ(recovered.recoveryLabel(), recovered.usedParityReconstruction ? "Interference + parity recovery"
                                                                            : "Interference recovery");
    EXPECT_EQ(recovered.sync.channelNumber, 1);
    EXPECT_NEAR(recovered.sync.startSeconds, 0.8, 0.05);
    EXPECT_GT(result.timingCandidateCount(), first.inspectedCount); // the residual's candidates count too
    // The residual file was removed after use.
    EXPECT_EQ(entries(residualFolder), 0u);

    // A token already stopped before the first interferer leaves the first batch as it was.
    FT8ScanCancellation stopped;
    stopped.cancel();
    // A token cancelled beforehand returns the first batch unchanged.
    const auto unchanged = FT8RecordingScan::recoverOverlaps(path, 0, search, first, stopped, {});
    EXPECT_EQ(unchanged.readableMessages().size(), 1u);
    EXPECT_EQ(unchanged.inspectedCount, first.inspectedCount);

    // A start range that leaves out the weak signal's start keeps it out of the residual pass too.
    FT8ScanCancellation again;
    // The weak signal starts at 0.8 s, outside 0.4 to 0.7.
    const auto ranged = FT8RecordingScan::scan(path, again, StartRange{0.4, 0.7}, {});
    EXPECT_EQ(ranged.readableMessages().size(), 1u);
    EXPECT_EQ(entries(residualFolder), 0u);
}

TEST(FT8OverlapRecoveryTest, ResidualIsDecodedWithoutTouchingTheTemporaryFolder)
{
    test::TemporaryFolder folder;
    const auto path = folder.file("overlap.wav");
    test::writeWav(path,
                   test::renderSignal({12000, 15, 1, 0.02, 7},
                                      {test::ft8Transmission(strongVector().tones, 0.5, 1000, 0.3),
                                       test::ft8Transmission(weakVector().tones, 0.8, 1006.25, 0.09)}),
                   12000);
    // No temporary folder at all: the residual stays in memory, so the weak signal is still recovered.
    const TemporaryFolderOverride missing(folder.file("absent"));
    FT8ScanCancellation token;
    const auto readable = FT8RecordingScan::scan(path, token, {}, {}).readableMessages();
    ASSERT_EQ(readable.size(), 2u);
    EXPECT_EQ(readable[1].message.text, weakVector().normalised);
    EXPECT_TRUE(readable[1].usedInterferenceCancellation);
}

TEST(FT8OverlapRecoveryTest, ResidualFileIsPrivateAndGoesOnEveryWayOut)
{
    test::TemporaryFolder folder;
    // file("") ends in a separator, so its parent_path is the folder itself.
    const TemporaryFolderOverride tmp(folder.file(""));
    const std::vector<std::uint8_t> bytes{'R', 'I', 'F', 'F'};
    std::filesystem::path seen;
    try {
        auto file = TemporaryWAVFile::create(bytes);
        ASSERT_TRUE(file);
        seen = file->path();
        EXPECT_EQ(seen.parent_path(), folder.file("").parent_path());
        // rfind with position 0 tests only for a prefix.
        EXPECT_EQ(seen.filename().string().rfind("velmo-ft8-residual-", 0), 0u);
        EXPECT_EQ(seen.extension(), ".wav");
        struct stat info {
        };
        // lstat does not follow a symlink, and the mode bits must be owner read and write only.
        ASSERT_EQ(::lstat(seen.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(std::filesystem::file_size(seen), bytes.size());
        // The throw leaves the scope, and the file must be removed on that path too.
        throw std::runtime_error("the residual's search failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(std::filesystem::exists(seen));
    EXPECT_EQ(entries(folder.file("")), 0u);

    // Without a usable temporary folder there is no file and nothing to clean up.
    const TemporaryFolderOverride missing(folder.file("absent"));
    EXPECT_FALSE(TemporaryWAVFile::create(bytes));

    EXPECT_NE(randomUUIDText(), randomUUIDText());
    // 36 is the length of the hyphenated text form of a UUID.
    EXPECT_EQ(randomUUIDText().size(), 36u);
}

TEST(FT8InterferenceCancellerTest, SubtractRemovesTheSignalAndNothingElse)
{
    const auto& vector = strongVector();
    const std::string codeword = test::channelCodeword(vector);
    const auto tones = FT8InterferenceCanceller::tones(codeword);
    ASSERT_TRUE(tones);
    const std::vector<int> sent = test::parseTones(vector.tones);
    // The tones rebuilt from the codeword, sync included, must equal the transmitted ones.
    EXPECT_EQ(std::vector<int>(tones->begin(), tones->end()), sent);

    auto samples =
        test::renderSignal({12000, 14, 1, 0, 1}, {test::ft8Transmission(vector.tones, 0.5, 1000, 0.5)})[0];
    samples[0] = 0.25f; // outside the transmission: must stay
    const auto residual = FT8InterferenceCanceller::subtract(samples, 12000, 0.5, 1000, codeword);
    ASSERT_TRUE(residual);
    EXPECT_EQ((*residual)[0], 0.25f);
    double worst = 0;
    // 6000 is the 0.5 s start at 12000 Hz, and every sample over the transmission must cancel to
    // below 1e-3.
    for (size_t k = 6000; k < 6000 + 79 * 1920; ++k)
        worst = std::max(worst, std::fabs(static_cast<double>((*residual)[k])));
    EXPECT_LT(worst, 1e-3);

    struct Refusal {
        const char* name;
        int rate;
        double start;
        double base;
        std::string codeword;
        size_t count;
    };
    // Each case breaks one condition. A 1.5 s start in 14 s of samples puts symbols past the end,
    // where 0.5 s fits.
    const Refusal refusals[] = {
        {"rate below 8000 Hz", 7999, 0.5, 1000, codeword, 14 * 7999},
        {"more than 15 s", 12000, 0.5, 1000, codeword, 15 * 12000 + 1},
        {"base below 200 Hz", 12000, 0.5, 199, codeword, 14 * 12000},
        {"unmeasured bit", 12000, 0.5, 1000, "?" + codeword.substr(1), 14 * 12000},
        {"symbols past the end", 12000, 1.5, 1000, codeword, 14 * 12000},
        {"negative start", 12000, -0.1, 1000, codeword, 14 * 12000},
    };
    for (const Refusal& r : refusals) {
        const std::vector<float> input(r.count, 0.01f);
        EXPECT_FALSE(FT8InterferenceCanceller::subtract(input, r.rate, r.start, r.base, r.codeword))
            << r.name;
    }
    // A non-finite sample is refused as well.
    std::vector<float> withInfinity(14 * 12000, 0.0f);
    withInfinity[5] = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(FT8InterferenceCanceller::subtract(withInfinity, 12000, 0.5, 1000, codeword));
}

} // namespace
} // namespace velmo
