/*
 * Tests the FT8 and FT4 payload symbol analysers, the bit evidence scorer and payload reading from
 * WAV files. Vector rows' tones are rendered with the signal generator, and the decoded bits are
 * compared with each row's channel codeword. Clean renders at three sample rates must recover
 * every bit, while silence must leave every bit unmeasured. Out-of-range rates, starts, base
 * frequencies, lengths, powers and candidates must be refused. One shared helper checks that the
 * evidence agrees in sign and magnitude with the hard bits.
 */
#include "ft8/audio/wav_fixtures.h"
#include "ft8/support/signal_generator.h"
#include "ft8/support/vectors.h"
#include "ft8/symbols/bit_evidence.h"
#include "ft8/symbols/symbol_analyzer.h"
#include "ft8/symbols/symbol_file_entries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace velmo
{
namespace
{

// Keeps the first count rows of the mode in file order, or fewer if the file has fewer. The
// pointers stay valid because the rows live in a static table.
std::vector<const test::FT8TestVector*> rowsOf(const std::string& mode, std::size_t count)
{
    std::vector<const test::FT8TestVector*> rows;
    for (const auto& row : test::ft8TestVectors())
        if (row.mode == mode && rows.size() < count)
            rows.push_back(&row);
    return rows;
}

// Passes only when call throws WAVAnalysisFailure carrying the expected error. Returning normally
// is a failure, and any other exception escapes to the test framework.
void expectRefusal(WAVAnalysisError expected, const std::function<void()>& call, const std::string& what)
{
    try {
        call();
        ADD_FAILURE() << what << ": no error";
    } catch (const WAVAnalysisFailure& failure) {
        EXPECT_EQ(failure.error(), expected) << what;
    }
}

// Every bit's evidence points the way of its hard bit.
void expectEvidenceAgrees(const std::string& bits, const std::vector<double>& evidence)
{
    ASSERT_EQ(bits.size(), 174u);
    ASSERT_EQ(evidence.size(), 174u);
    for (std::size_t k = 0; k < 174; ++k) {
        // 24 dB is the bound the scores saturate at, as the BitEvidence test checks.
        EXPECT_LE(std::abs(evidence[k]), 24.0);
        // Unmeasured bits, shown as '?', carry exactly zero evidence. Otherwise positive dB stands
        // for '0' and negative dB for '1'.
        if (bits[k] == '?')
            EXPECT_EQ(evidence[k], 0.0) << "bit " << k;
        else
            EXPECT_EQ(evidence[k] > 0, bits[k] == '0') << "bit " << k;
    }
}

TEST(SymbolAnalyzers, CleanSignalsGiveTheVectorCodewords)
{
    for (double rate : {12000.0, 44100.0, 48000.0}) {
        for (const auto* row : rowsOf("FT8", 3)) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, " << row->message);
            // The spec is 13 s, mono, noise RMS 0.001 and seed 2. The FT8 transmission ends at 0.3
            // + 79 × 0.16 = 12.94 s, inside the file.
            test::SignalSpec spec{rate, 13, 1, 0.001, 2};
            const auto audio = test::renderSignal(spec, {test::ft8Transmission(row->tones, 0.3, 1210.0)})[0];
            const auto decisions = FT8SymbolAnalyzer::inspect(audio, rate, 0.3, 1210.0);
            ASSERT_TRUE(decisions);
            EXPECT_EQ(decisions->hardBits, test::channelCodeword(*row));
            // 58 symbols at 3 bits each carry the 174 codeword bits.
            EXPECT_EQ(decisions->symbols.size(), 58u);
            EXPECT_EQ(decisions->symbols.front().channelPosition, 7);
            // Positions 7 to 35 hold the first 29 payload symbols, and the next one sits at 43,
            // seven positions later.
            EXPECT_EQ(decisions->symbols[29].channelPosition, 43);
            EXPECT_EQ(decisions->measuredCount(), 58);
            EXPECT_EQ(decisions->closeDecisionCount(), 0);
            expectEvidenceAgrees(decisions->hardBits, decisions->bitEvidenceDB);
        }
        for (const auto* row : rowsOf("FT4", 3)) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, FT4 " << row->message);
            // 6 s covers the FT4 transmission from 0.4 s. FT4 is compared on its raw channel bits,
            // which hold the scrambled message.
            test::SignalSpec spec{rate, 6, 1, 0.001, 2};
            const auto audio = test::renderSignal(spec, {test::ft4Transmission(row->tones, 0.4, 987.0)})[0];
            const auto decisions = FT4SymbolAnalyzer::inspect(audio, rate, 0.4, 987.0);
            ASSERT_TRUE(decisions);
            EXPECT_EQ(decisions->rawChannelBits, test::channelCodeword(*row));
            // 87 symbols at 2 bits each give the 174 bits, placed from channel position 5 to 99.
            EXPECT_EQ(decisions->symbols.size(), 87u);
            EXPECT_EQ(decisions->symbols.front().channelPosition, 5);
            EXPECT_EQ(decisions->symbols.back().channelPosition, 99);
            expectEvidenceAgrees(decisions->rawChannelBits, decisions->bitEvidenceDB);
        }
    }
}

TEST(SymbolAnalyzers, SilenceLeavesEverySymbolUnmeasured)
{
    // 151680 frames is exactly 79 FT8 symbols of 1920 frames at 12 kHz. Zero power everywhere
    // leaves each symbol's tone and margin absent.
    const auto ft8 = FT8SymbolAnalyzer::inspect(std::vector<float>(151680, 0.0f), 12000, 0, 1000);
    ASSERT_TRUE(ft8);
    EXPECT_EQ(ft8->hardBits, std::string(174, '?'));
    EXPECT_EQ(ft8->bitEvidenceDB, std::vector<double>(174, 0.0));
    EXPECT_EQ(ft8->measuredCount(), 0);
    EXPECT_EQ(ft8->closeDecisionCount(), 0);
    EXPECT_EQ(ft8->weakBitCount(), 174);
    EXPECT_FALSE(ft8->symbols[0].tone);
    EXPECT_FALSE(ft8->symbols[0].strongestOverNextDB);

    // 60480 frames is the whole FT4 length at 12 kHz, as the refusal tests below show.
    const auto ft4 = FT4SymbolAnalyzer::inspect(std::vector<float>(60480, 0.0f), 12000, 0, 1000);
    ASSERT_TRUE(ft4);
    EXPECT_EQ(ft4->rawChannelBits, std::string(174, '?'));
    EXPECT_EQ(ft4->weakBitCount(), 174);
}

TEST(SymbolAnalyzers, RefuseInputOutsideTheirLimits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The input is ten frames longer than one FT8 transmission, so a start of 10 frames is the
    // latest accepted.
    const std::vector<float> ft8(151680 + 10, 0.01f);
    struct Case {
        const char* name;
        double rate, start, base;
        bool accepted;
    };
    // A 3956.25 Hz base puts the top tone, seven spacings of 6.25 Hz up, at exactly 4000 Hz, which
    // is refused.
    const Case cases[] = {
        {"fits", 12000, 10 / 12000.0, 1000, true},
        {"one frame past the end", 12000, 11 / 12000.0, 1000, false},
        {"negative start", 12000, -0.001, 1000, false},
        {"start not a number", 12000, nan, 1000, false},
        {"base below 200 Hz", 12000, 0, 199.9, false},
        {"top tone at 4 kHz", 12000, 0, 3956.25, false},
        {"rate above 192 kHz", 192001, 0, 1000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FT8SymbolAnalyzer::inspect(ft8, c.rate, c.start, c.base).has_value(), c.accepted) << c.name;
    // 180001 frames is one past 15 s at 12 kHz, and 90001 is one past FT4's 7.5 s.
    EXPECT_FALSE(FT8SymbolAnalyzer::inspect(std::vector<float>(180001, 0.01f), 12000, 0, 1000));
    EXPECT_FALSE(FT4SymbolAnalyzer::inspect(std::vector<float>(90001, 0.01f), 12000, 0, 1000));
    // The top FT4 tone is 3937.5 + 3 × 12000/576 = 4000 Hz, which is refused.
    EXPECT_FALSE(FT4SymbolAnalyzer::inspect(std::vector<float>(60480, 0.01f), 12000, 0, 3937.5));
    std::vector<float> withNaN(60480, 0.01f);
    withNaN[100] = std::numeric_limits<float>::quiet_NaN();
    // A single NaN sample anywhere refuses the whole input.
    EXPECT_FALSE(FT4SymbolAnalyzer::inspect(withNaN, 12000, 0, 1000));
}

TEST(BitEvidence, ScoresSaturateAndRefuseUnusablePowers)
{
    // One strong tone and silence elsewhere: every bit saturates towards the tone's Gray bits.
    for (int tone = 0; tone < 8; ++tone) {
        // The array is zero-initialised, so only the chosen tone has power.
        std::array<double, 8> powers{};
        powers[tone] = 1.0;
        const auto scores = FT8BitEvidence::scores(powers, 1e-4);
        ASSERT_TRUE(scores);
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ((*scores)[b], FT8BitEvidence::grayBits()[tone][b] == '0' ? 24.0 : -24.0);
    }
    const auto ft4 = FT4BitEvidence::scores(std::array<double, 4>{0, 0, 2, 1}, 1e-4); // tone 2 sends "11"
    ASSERT_TRUE(ft4);
    EXPECT_EQ((*ft4)[0], -24.0); // no tone sending "0" first is heard: clamped
    // Bit 1 is expected to score 10·log10(1/2) ≈ -3.01 dB, the ratio between the power-1 tone and
    // the power-2 tone.
    EXPECT_NEAR((*ft4)[1], 10 * std::log10(1.0 / 2.0), 1e-6);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> powers;
        double minimum;
    };
    // Each case breaks one precondition: the number of powers, a positive and finite minimum,
    // finite non-negative powers, or a strongest power at least the minimum.
    const Case refused[] = {
        {"seven powers", {1, 0, 0, 0, 0, 0, 0}, 1e-4},
        {"minimum zero", {1, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"minimum not a number", {1, 0, 0, 0, 0, 0, 0, 0}, nan},
        {"negative power", {1, -0.1, 0, 0, 0, 0, 0, 0}, 1e-4},
        {"power not a number", {1, nan, 0, 0, 0, 0, 0, 0}, 1e-4},
        {"strongest below the minimum", {1e-5, 0, 0, 0, 0, 0, 0, 0}, 1e-4},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(FT8BitEvidence::scores(c.powers, c.minimum)) << c.name;
    // FT4 takes four powers, so five are refused.
    EXPECT_FALSE(FT4BitEvidence::scores(std::vector<double>{1, 0, 0, 0, 0}, 1e-4));
}

TEST(PayloadSymbolFiles, ReadPlacementsAtTheFileEdges)
{
    test::TemporaryFolder folder;
    const auto* row = rowsOf("FT8", 1)[0];
    // A transmission that began 2 s before the file, on channel 2 of 2.
    auto sent = test::ft8Transmission(row->tones, -2.0, 700, 0.1);
    sent.channel = 2;
    // The file is 13 s long, stereo and noise-free, and the signal is present only on channel 2.
    test::SignalSpec spec{12000, 13, 2, 0.0, 1};
    const auto path = folder.file("edge.wav");
    test::writeWav(path, test::renderSignal(spec, {sent}), 12000);

    FT8SyncResult candidate{-2.0, 700, 2, 0, 0, std::nullopt};
    const auto decisions = WAVSignalAnalyzer::ft8PayloadSymbols(path, candidate);
    EXPECT_EQ(decisions.startSeconds, -2.0);
    EXPECT_EQ(decisions.channelNumber, 2);
    // Payload symbols 7..11 were sent before the file began: unmeasured. Symbol 12 straddles the start
    // and still reads right, as does everything after it.
    const std::string codeword = test::channelCodeword(*row);
    // 5 unmeasured symbols × 3 bits gives 15 '?' characters, and 58 − 5 = 53 symbols are measured.
    EXPECT_EQ(decisions.hardBits.substr(0, 15), std::string(15, '?'));
    EXPECT_EQ(decisions.hardBits.substr(15), codeword.substr(15));
    EXPECT_EQ(decisions.measuredCount(), 53);
    expectEvidenceAgrees(decisions.hardBits, decisions.bitEvidenceDB);

    struct Case {
        const char* name;
        double start;
        int channel;
        bool accepted;
    };
    // The accepted range is a start no earlier than 2 s before the file, an end no later than 1.2
    // s past its 13 s, and a channel from 1 to 2. The latest start is 13 + 1.2 − 12.64 = 1.56 s.
    const Case cases[] = {
        {"2.01 s before the file", -2.01, 1, false},
        {"ends 1.2 s after the file", 13 + 1.2 - 12.64, 1, true},
        {"ends later", 13 + 1.21 - 12.64, 1, false},
        {"channel 0", 0, 0, false},
        {"channel 3", 0, 3, false},
    };
    for (const Case& c : cases) {
        const FT8SyncResult at{c.start, 1000, c.channel, 0, 0, std::nullopt};
        if (c.accepted)
            EXPECT_NO_THROW(WAVSignalAnalyzer::ft8PayloadSymbols(path, at)) << c.name;
        else
            expectRefusal(
                WAVAnalysisError::invalidFT8Candidate,
                [&] { WAVSignalAnalyzer::ft8PayloadSymbols(path, at); }, c.name);
    }

    // This is the latest FT4 start that leaves 60480 frames: (156000 − 60480) / 12000 = 7.96 s.
    // FT4 refuses any negative start, unlike FT8's 2 s allowance.
    const double lastFT4 = (13 * 12000 - 60480) / 12000.0;
    const Case ft4Cases[] = {
        {"wholly inside", lastFT4, 1, true},
        {"one frame past the end", lastFT4 + 1 / 12000.0, 1, false},
        {"negative start", -0.01, 1, false},
        {"channel 3", 0, 3, false},
    };
    for (const Case& c : ft4Cases) {
        const FT4SyncResult at{c.start, 1000, c.channel, 0, 0, std::nullopt};
        if (c.accepted)
            EXPECT_NO_THROW(WAVSignalAnalyzer::ft4PayloadSymbols(path, at)) << c.name;
        else
            expectRefusal(
                WAVAnalysisError::invalidFT4Candidate,
                [&] { WAVSignalAnalyzer::ft4PayloadSymbols(path, at); }, c.name);
    }
}

} // namespace
} // namespace velmo
