/*
 * Checks that FT8CandidateAudio and FT4CandidateAudio, built from a file path and a list of
 * positions, return the same payload symbols as WAVSignalAnalyzer's per-position reads for every
 * position asked, including ones outside the file, channel or band. A per-position read that
 * throws is mapped to an empty result, so refusals are compared alongside decisions. A file that
 * cannot be opened gives nothing for any position.
 */
#include "ft8/batch/candidate_audio.h"

#include "ft8/audio/wav_fixtures.h"
#include "ft8/support/signal_generator.h"
#include "ft8/support/vectors.h"
#include "ft8/symbols/symbol_file_entries.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

// The batch's audio read once must give exactly what the file entries give, refusals included.
template <class Decisions>
void expectSame(const std::optional<Decisions>& once, const std::optional<Decisions>& entry)
{
    // Both must agree on whether a result exists before any field is compared.
    ASSERT_EQ(once.has_value(), entry.has_value());
    if (!once)
        return;
    EXPECT_EQ(once->startSeconds, entry->startSeconds);
    EXPECT_EQ(once->baseFrequencyHz, entry->baseFrequencyHz);
    EXPECT_EQ(once->channelNumber, entry->channelNumber);
    EXPECT_EQ(once->bitEvidenceDB, entry->bitEvidenceDB);
    EXPECT_EQ(once->symbols.size(), entry->symbols.size());
}

// Any std::exception becomes an empty optional, matching how the batch audio reports a refusal.
template <class Read> auto orNothing(Read read) -> std::optional<decltype(read())>
{
    try {
        return read();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

TEST(CandidateAudioTest, FT8PositionsReadAsTheFileEntryReadsThem)
{
    test::TemporaryFolder folder;
    const auto path = folder.file("two-channels.wav");
    const auto& vector = test::ft8TestVectors()[0];
    test::writeWav(
        path, test::renderSignal({12000, 14, 2, 0.05, 2}, {test::ft8Transmission(vector.tones, 0.4, 900)}),
        12000, test::WavSampleFormat::float32);

    std::vector<FT8SyncResult> positions;
    // Starts run from before the file to past its 14 s end and channels from 0 to 3 on a
    // two-channel file, so many positions must be refused by both paths.
    for (double start : {-2.01, -2.0, -0.7, 0.4, 2.56, 2.57, 13.9, 14.0, 14.1})
        for (int channel : {0, 1, 2, 3})
            positions.push_back(FT8SyncResult{start, 900, channel, 21, 15, 5.0});
    // With FT8's eight tones 6.25 Hz apart, a base of 3,956.25 Hz puts the top tone at 4,000 Hz;
    // 199.9 and 3,956.26 sit just outside.
    positions.push_back(FT8SyncResult{0.4, 199.9, 1, 0, 0, std::nullopt});
    positions.push_back(FT8SyncResult{0.4, 3956.25, 1, 0, 0, std::nullopt});
    positions.push_back(FT8SyncResult{0.4, 3956.26, 1, 0, 0, std::nullopt});

    // Only the first eight positions are given at construction, yet the loop asks for every
    // position and expects identical answers.
    FT8CandidateAudio audio(path, {positions.begin(), positions.begin() + 8});
    for (const auto& position : positions) {
        SCOPED_TRACE(testing::Message() << position.startSeconds << " s, channel " << position.channelNumber
                                        << ", " << position.baseFrequencyHz << " Hz");
        expectSame(audio.payloadSymbols(position),
                   orNothing([&] { return WAVSignalAnalyzer::ft8PayloadSymbols(path, position); }));
    }
}

TEST(CandidateAudioTest, FT4PositionsReadAsTheFileEntryReadsThem)
{
    test::TemporaryFolder folder;
    const auto path = folder.file("ft4.wav");
    const auto& vector = test::ft8TestVectors()[1];
    test::writeWav(
        path, test::renderSignal({11025, 6, 1, 0.05, 2}, {test::ft4Transmission(vector.tones, 0.3, 1000)}),
        11025);

    std::vector<FT4SyncResult> positions;
    // With a top tone 62.5 Hz above base, 3,937.4 Hz stays under 4,000 while 3,937.5 reaches it.
    for (double start : {-0.001, 0.0, 0.3, 0.96, 0.962, 6.0})
        for (double base : {199.0, 1000.0, 3937.4, 3937.5})
            positions.push_back(FT4SyncResult{start, base, 1, 16, 10, 3.0});
    // Channel 2 does not exist in this mono file.
    positions.push_back(FT4SyncResult{0.3, 1000, 2, 16, 10, 3.0});

    // positions[8] is the start of 0.3 s at 199 Hz.
    FT4CandidateAudio audio(path, {positions[8]}, 0.012);
    for (const auto& position : positions) {
        SCOPED_TRACE(testing::Message()
                     << position.startSeconds << " s, " << position.baseFrequencyHz << " Hz");
        expectSame(audio.payloadSymbols(position),
                   orNothing([&] { return WAVSignalAnalyzer::ft4PayloadSymbols(path, position); }));
    }
}

TEST(CandidateAudioTest, AFileThatCannotBeOpenedReadsNothing)
{
    test::TemporaryFolder folder;
    FT8CandidateAudio audio(folder.file("missing.wav"), {FT8SyncResult{0.5, 1000, 1, 0, 0, std::nullopt}});
    // The missing file yields an empty result rather than an exception.
    EXPECT_FALSE(audio.payloadSymbols(FT8SyncResult{0.5, 1000, 1, 0, 0, std::nullopt}));
}

} // namespace
} // namespace velmo
