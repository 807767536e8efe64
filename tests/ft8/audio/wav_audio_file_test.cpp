/*
 * Tests WAV intake through WAVSignalAnalyzer::analyze and WAVAudioFile::openValidated, from file
 * paths and from in-memory byte spans, and requires both routes to give the same verdict and the
 * same text. Refusals arrive as WAVAnalysisFailure carrying errorDescription text, parse errors
 * from the reader arrive as WAVReaderFailure, and file system errors pass through as
 * std::system_error. Fixtures from wav_fixtures write each case into a TemporaryFolder, sometimes
 * followed by patched bytes or a resize. Later tests read frame ranges as per-channel floats and
 * check that out-of-range or non-finite reads are refused with invalidSamples.
 */
#include "ft8/audio/wav_analysis_error.h"
#include "ft8/audio/wav_audio_file.h"
#include "ft8/audio/wav_fixtures.h"
#include "ft8/audio/wav_signal_analyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <span>
#include <sys/stat.h>
#include <system_error>

namespace velmo
{
namespace
{

using test::TemporaryFolder;

std::string refusalText(const std::filesystem::path& path)
{
    // Only WAVAnalysisFailure is caught here; any other exception leaves the helper and fails the
    // test.
    try {
        WAVSignalAnalyzer::analyze(path);
    } catch (const WAVAnalysisFailure& failure) {
        return failure.what();
    }
    return "accepted";
}

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What opening the bytes in memory and reading every frame gives: "accepted" or the refusal's text.
std::string memoryRefusalText(const std::vector<std::uint8_t>& bytes)
{
    try {
        auto file = WAVAudioFile::openValidated(std::span<const std::uint8_t>(bytes));
        // Reading every frame lets sample checks, such as the non-finite float case, decide the
        // memory verdict too, not just the header checks.
        file.readFrames(0, file.frames());
    } catch (const WAVAnalysisFailure& failure) {
        return failure.what();
    }
    return "accepted";
}

void overwrite(const std::filesystem::path& path, std::streamoff offset, const std::string& bytes)
{
    // Opening with both in and out does not truncate, so only the bytes at the offset are
    // replaced.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(offset);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct OpenCase {
    const char* name;
    // Creates the case's file at the given path; outcome is the expected refusal text or
    // "accepted".
    std::function<void(const std::filesystem::path&)> write;
    const char* outcome;
};

// The refusals in the order the checks run (size, header, format, frame count), then the samples.
TEST(WAVAudioFile, AcceptsAndRefusesFilesInCheckOrder)
{
    const std::uint64_t limit = WAVAudioFile::maximumFileBytes;
    const char* accepted = "accepted";
    const char* tooLarge = "Choose a WAV file no larger than 20 MB.";
    const char* notWAV = "The selected file is not a RIFF/WAVE audio file.";
    const char* unsupported = "This WAV format is unsupported. Choose mono or stereo audio, 8\u2013192 kHz, "
                              "no longer than 10 minutes.";
    const char* empty = "The WAV file contains no audio frames.";
    const char* invalid = "The WAV file contains invalid audio samples.";
    const std::vector<OpenCase> cases = {
        {"exactly the size limit", [&](auto& p) { test::writeSilentPCM16(p, 48'000, 1, (limit - 44) / 2); },
         accepted},
        {"one byte over the size limit",
         [&](auto& p) { test::writeSilentPCM16(p, 48'000, 1, (limit - 44) / 2, 1); }, tooLarge},
        {"oversized and not a WAV file",
         [&](auto& p) {
             std::ofstream(p).put('\0');
             // A single zero byte grown past the limit: the size check runs before the header
             // check, so this gets the size refusal, not the not-WAV one.
             std::filesystem::resize_file(p, limit + 1);
         },
         tooLarge},
        {"11 bytes",
         [](auto& p) {
             test::writeWAV(p, {}, {});
             // 11 bytes cannot hold "RIFF", the size field and "WAVE", which take 12.
             std::filesystem::resize_file(p, 11);
         },
         notWAV},
        {"RIFF without WAVE",
         [](auto& p) {
             test::writeWAV(p, {}, {0, 0});
             // Replaces the WAVE letters at offset 8 while keeping the RIFF letters.
             overwrite(p, 8, "AVI ");
         },
         notWAV},
        {"any RIFF size field",
         [](auto& p) {
             test::writePCM16(p, 12'000, 1, {1, 2, 3});
             // A RIFF size field of 0x7fff'ffff that disagrees with the file length is still
             // accepted.
             overwrite(p, 4, "\xff\xff\xff\x7f");
         },
         accepted},
        {"7,999 Hz",
         [](auto& p) {
             test::writePCM16(p, 7'999, 1, {1, 2});
         },
         unsupported},
        {"8,000 Hz",
         [](auto& p) {
             test::writePCM16(p, 8'000, 1, {1, 2});
         },
         accepted},
        {"192,000 Hz",
         [](auto& p) {
             test::writePCM16(p, 192'000, 2, {1, 2});
         },
         accepted},
        {"192,001 Hz",
         [](auto& p) {
             test::writePCM16(p, 192'001, 1, {1, 2});
         },
         unsupported},
        {"three channels",
         [](auto& p) {
             test::writePCM16(p, 12'000, 3, {1, 2, 3});
         },
         unsupported},
        {"600 s", [](auto& p) { test::writeSilentPCM16(p, 8'000, 1, 600 * 8'000); }, accepted},
        {"601 s", [](auto& p) { test::writeSilentPCM16(p, 8'000, 1, 601 * 8'000); }, unsupported},
        {"7,999 Hz and no frames", [](auto& p) { test::writePCM16(p, 7'999, 1, {}); }, unsupported},
        {"no frames", [](auto& p) { test::writePCM16(p, 12'000, 1, {}); }, empty},
        {"a non-finite float sample",
         [](auto& p) {
             // NaN is the last sample of the second stereo frame; it is caught while samples are
             // read, after every header and format check has passed.
             test::writeFloat32(p, 12'000, 2, {0.5f, 0.25f, 0.1f, std::numeric_limits<float>::quiet_NaN()});
         },
         invalid},
        {"finite float samples",
         [](auto& p) {
             // -1.5 lies outside ±1 but is finite, so it is accepted; only non-finite values are
             // refused.
             test::writeFloat32(p, 12'000, 2, {0.5f, 0.25f, 0.1f, -1.5f});
         },
         accepted},
    };

    TemporaryFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses one path; each writer truncates or resizes the file, so bytes from the
        // previous case are not left behind.
        const auto path = folder.file("case.wav");
        c.write(path);
        EXPECT_EQ(refusalText(path), c.outcome);
        EXPECT_EQ(memoryRefusalText(fileBytes(path)), c.outcome) << "from memory";
    }
}

TEST(WAVAudioFile, UnsupportedFormatTextCarriesAnEnDash)
{
    // The text is 100 bytes in UTF-8, with the en dash taking three of them.
    EXPECT_EQ(errorDescription(WAVAnalysisError::unsupportedFormat).size(), 100u);
}

TEST(WAVAudioFile, ReportsFormatOfAcceptedFiles)
{
    TemporaryFolder folder;
    const auto path = folder.file("long.wav");
    // Stereo at exactly 600 s, the longest duration accepted, so the reported format fields are
    // checked at the limit.
    test::writeSilentPCM16(path, 8'000, 2, 600 * 8'000);
    EXPECT_EQ(WAVSignalAnalyzer::validatedDurationSeconds(path), 600);
    const auto file = WAVAudioFile::openValidated(path);
    EXPECT_EQ(file.sampleRate(), 8'000);
    EXPECT_EQ(file.channels(), 2);
    EXPECT_EQ(file.frames(), 600 * 8'000);
    EXPECT_EQ(file.durationSeconds(), 600);
}

TEST(WAVAudioFile, RefusesWhatIsNotARegularFile)
{
    TemporaryFolder folder;
    const auto fifo = folder.file("fifo.wav");
    // The FIFO is created with owner read and write permission only; the test stops if it cannot
    // be made.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading would block without a writer; the refusal must come first.
    EXPECT_EQ(refusalText(fifo), errorDescription(WAVAnalysisError::notWAV));
    EXPECT_EQ(refusalText(folder.file("")), errorDescription(WAVAnalysisError::notWAV));
    // An empty file name under the folder and /dev/zero, a character device, are refused as not
    // WAV as well.
    EXPECT_EQ(refusalText("/dev/zero"), errorDescription(WAVAnalysisError::notWAV));
}

TEST(WAVAudioFile, PassesFileSystemErrorsThrough)
{
    TemporaryFolder folder;
    try {
        // A missing file surfaces as std::system_error with no_such_file_or_directory, not as a
        // WAVAnalysisFailure.
        WAVAudioFile::openValidated(folder.file("missing.wav"));
        FAIL() << "a missing file was opened";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
}

TEST(WAVAudioFile, ReaderRejectionKeepsReaderText)
{
    TemporaryFolder folder;
    const auto path = folder.file("garbled.wav");
    // RIFF/WAVE letters with no chunks the reader can parse.
    test::writeWAV(path, {}, {});
    std::filesystem::resize_file(path, 12);
    // Once the 12 header bytes pass, failures from the reader keep their own exception type
    // instead of being turned into an analysis refusal.
    EXPECT_THROW(WAVAudioFile::openValidated(path), WAVReaderFailure);
}

// What an opening gives: the format of an accepted file, or the kind and text of the refusal.
std::string openingOutcome(const std::function<WAVAudioFile()>& open)
{
    // Each failure type gets its own prefix, so a reader or system error can never match an
    // analysis refusal's text.
    try {
        const WAVAudioFile file = open();
        return "accepted " + std::to_string(std::lround(file.sampleRate())) + " Hz, " +
               std::to_string(file.channels()) + " channels, " + std::to_string(file.frames()) + " frames";
    } catch (const WAVAnalysisFailure& failure) {
        return failure.what();
    } catch (const WAVReaderFailure& failure) {
        return std::string("reader: ") + failure.what();
    } catch (const std::system_error& failure) {
        return std::string("system: ") + failure.what();
    }
}

// Short and cut inputs judged by the file opening and by the same bytes in memory: the same verdict and the
// same text, whichever check decides. Only the first 12 bytes are the header test; the reader judges the
// rest.
TEST(WAVAudioFile, FileAndMemoryOpeningsJudgeShortInputsAlike)
{
    const std::string notWAV(errorDescription(WAVAnalysisError::notWAV));
    const std::string empty(errorDescription(WAVAnalysisError::empty));
    const std::string reader = "reader: ";

    TemporaryFolder folder;
    const auto whole = folder.file("whole.wav");
    test::writePCM16(whole, 12'000, 1, {1, 2});
    const std::vector<std::uint8_t> canonical = fileBytes(whole); // 44-byte header and two frames
    ASSERT_EQ(canonical.size(), 48u);
    const auto first = [&](std::size_t n) {
        return std::vector<std::uint8_t>(canonical.begin(), canonical.begin() + n);
    };
    // Copies the text over a copy of the bytes at the given offset, leaving the length unchanged.
    const auto with = [&](std::vector<std::uint8_t> bytes, std::size_t at, const std::string& text) {
        std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return bytes;
    };

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string outcome; // a refusal's text, "reader: " for any reader refusal, or the accepted format
    };
    // Past the fmt chunk, a data chunk with no whole frame counts as empty. This holds for a data
    // size field cut to three bytes, for no data at all, and for one stray byte of a two-byte
    // frame.
    const Case cases[] = {
        {"0 bytes", {}, notWAV},
        {"11 bytes", first(11), notWAV},
        {"the RIFF letters alone", first(4), notWAV},
        {"a RIFF header cut before WAVE", first(8), notWAV},
        {"12 bytes of RIFF and WAVE", first(12), reader},
        {"12 bytes, WAVE misspelt", with(first(12), 8, "WAVF"), notWAV},
        {"12 bytes, RIFX", with(first(12), 0, "RIFX"), notWAV},
        {"the fmt chunk cut short", first(20), reader},
        {"the fmt chunk whole, no data chunk", first(36), reader},
        {"43 bytes, the data size cut short", first(43), empty},
        {"44 bytes, a data chunk without data", first(44), empty},
        {"45 bytes, half a frame", first(45), empty},
        {"48 bytes, two frames", canonical, "accepted 12000 Hz, 1 channels, 2 frames"},
        {"43 bytes of zeros", std::vector<std::uint8_t>(43, 0), notWAV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder.file("case.wav");
        // trunc makes sure a shorter case does not keep bytes from the case before it.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()),
                   static_cast<std::streamsize>(c.bytes.size()));
        const std::string fromFile = openingOutcome([&] { return WAVAudioFile::openValidated(path); });
        const std::string fromMemory = openingOutcome(
            [&] { return WAVAudioFile::openValidated(std::span<const std::uint8_t>(c.bytes)); });
        // Compares the two routes to each other first, so a mismatch is reported even when both
        // differ from the expected outcome.
        EXPECT_EQ(fromMemory, fromFile);
        if (c.outcome == reader)
            EXPECT_TRUE(fromFile.starts_with(reader)) << fromFile;
        else
            EXPECT_EQ(fromFile, c.outcome);
    }
}

TEST(WAVAudioFile, ReadsFrameRangesPerChannelAtFullScaleOne)
{
    TemporaryFolder folder;
    const auto path = folder.file("stereo.wav");
    // Left counts frames, right is its negation; 10,000 frames cross several 4,096-frame blocks.
    std::vector<std::int16_t> interleaved;
    for (int i = 0; i < 10'000; ++i) {
        interleaved.push_back(static_cast<std::int16_t>(i));
        interleaved.push_back(static_cast<std::int16_t>(-i));
    }
    // The extremes check the scale: 32,767 reads as 32,767 / 32,768 and -32,768 reads as exactly
    // -1.
    interleaved[0] = 32'767;
    interleaved[1] = -32'768;
    test::writePCM16(path, 12'000, 2, interleaved);

    auto file = WAVAudioFile::openValidated(path);
    // The result holds one float vector per channel, indexed by channel first and then by frame.
    const auto head = file.readFrames(0, 2);
    ASSERT_EQ(head.size(), 2u);
    EXPECT_EQ(head[0][0], 32'767.0f / 32'768.0f);
    EXPECT_EQ(head[1][0], -1.0f);

    WAVChannelSamples span;
    // This overload fills a caller-owned buffer; its vectors take the requested frame count, as
    // the checks after the 5,000-frame and 1-frame reads show.
    file.readFrames(3'000, 5'000, span);
    ASSERT_EQ(span[0].size(), 5'000u);
    for (std::size_t i = 0; i < 5'000; i += 997) {
        // Frame 3,000 + i holds the value 3,000 + i on the left channel and its negation on the
        // right.
        EXPECT_EQ(span[0][i], static_cast<float>(3'000 + i) / 32'768.0f);
        EXPECT_EQ(span[1][i], -span[0][i]);
    }
    file.readFrames(9'999, 1, span);
    EXPECT_EQ(span[0].size(), 1u);
    EXPECT_EQ(span[0][0], 9'999.0f / 32'768.0f);

    // The same bytes in memory read the same, also in ranges out of order.
    const auto bytes = fileBytes(path);
    auto memory = WAVAudioFile::openValidated(std::span<const std::uint8_t>(bytes));
    EXPECT_EQ(memory.sampleRate(), 12'000);
    EXPECT_EQ(memory.channels(), 2);
    EXPECT_EQ(memory.frames(), 10'000);
    // The memory route must match the file route for ranges read in any order, including the
    // single last frame.
    EXPECT_EQ(memory.readFrames(3'000, 5'000), file.readFrames(3'000, 5'000));
    EXPECT_EQ(memory.readFrames(0, 10'000), file.readFrames(0, 10'000));
    EXPECT_EQ(memory.readFrames(9'999, 1), file.readFrames(9'999, 1));
}

TEST(WAVAudioFile, RefusesRangesOutsideTheFileAndNonFiniteSamples)
{
    TemporaryFolder folder;
    const auto path = folder.file("float.wav");
    std::vector<float> samples(6'000, 0.25f);
    // Only frame 5,000 is non-finite, so reads that stop before it succeed.
    samples[5'000] = std::numeric_limits<float>::infinity();
    test::writeFloat32(path, 8'000, 1, samples);

    auto file = WAVAudioFile::openValidated(path);
    EXPECT_EQ(file.readFrames(0, 5'000)[0][4'999], 0.25f);
    const std::vector<std::pair<std::int64_t, std::int64_t>> refused = {
        {-1, 10}, {0, -1}, {5'990, 11}, {4'000, 2'000}, {5'000, 1}};
    for (const auto& [start, count] : refused) {
        SCOPED_TRACE(std::to_string(start) + "+" + std::to_string(count));
        try {
            file.readFrames(start, count);
            ADD_FAILURE() << "range was read";
        } catch (const WAVAnalysisFailure& failure) {
            EXPECT_EQ(failure.error(), WAVAnalysisError::invalidSamples);
        }
    }
}

} // namespace
} // namespace velmo
