// The live cycle decoder over the real decoding engine: synthesised FT8 and FT4 cycles with transmissions
// inside the slot and across both of its boundaries.
#include "live/cycles/live_digital_cycle_decoder.h"

#include "ft8/support/signal_generator.h"
#include "ft8/support/vectors.h"
#include "live/live_digital_cycle_decoder_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velmo::live_digital_cycle_decoder_engine_test
{
namespace
{

using test::PrivateTemporaryFolder;

// Start time given to every synthesised cycle; each expected message time is this plus its offset
// in the slot.
constexpr double slotStart = 1'797'000'000.0;

struct Sent {
    const char* message;
    double slotSeconds; // start in slot time; negative before the opening boundary
    double frequencyHz;
    // Text the decoder is expected to show, which for telemetry puts a prefix before the sent hex.
    QString shownText;
};

// Looks the tones up in the shared test vectors by mode name and exact message; with no match the
// test fails and an empty string comes back.
std::string tonesOf(DigitalSlotMode mode, const std::string& message)
{
    const std::string modeName = mode == DigitalSlotMode::ft8 ? "FT8" : "FT4";
    for (const test::FT8TestVector& vector : test::ft8TestVectors())
        if (vector.mode == modeName && vector.message == message)
            return vector.tones;
    ADD_FAILURE() << "no test vector for " << message;
    return {};
}

// Converts count float samples, starting at first, to little-endian 16-bit bytes, clamped to ±1
// and scaled by 32,767; e.g. 0.5 becomes 16,384, stored as 0x00 then 0x40.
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

// Two deliveries of one cycle, as the cycle buffer makes them: without and then with the following audio.
std::pair<LiveDigitalCapturedCycle, LiveDigitalCapturedCycle>
deliveries(DigitalSlotMode mode, std::uint32_t rate, const std::vector<Sent>& sent)
{
    const double period = periodSeconds(mode);
    std::vector<test::ToneTransmission> transmissions;
    for (const Sent& s : sent) {
        const std::string tones = tonesOf(mode, s.message);
        // The rendered audio starts 2 s before the slot.
        transmissions.push_back(mode == DigitalSlotMode::ft8
                                    ? test::ft8Transmission(tones, s.slotSeconds + 2, s.frequencyHz)
                                    : test::ft4Transmission(tones, s.slotSeconds + 2, s.frequencyHz));
    }
    // The three slices taken below need 2 s before the slot, the slot itself and 2 s after it, so
    // rate × (period + 4) samples.
    const test::SignalSpec spec{double(rate), period + 4, 1, 0.01, 7};
    const std::vector<float> audio = test::renderSignal(spec, transmissions)[0];
    const std::size_t edge = 2 * rate;
    // FT8 at 48 kHz gives 15 × 48,000 = 720,000 slot frames; FT4 at 12 kHz gives 7.5 × 12,000 =
    // 90,000.
    const auto slot = static_cast<std::size_t>(std::llround(rate * period));
    // The first delivery carries the 2 s before the slot as preceding audio and no following
    // audio; the second copy adds the 2 s after the slot.
    LiveDigitalCapturedCycle first{mode, slotStart, rate, pcm16(audio, edge, slot), pcm16(audio, 0, edge),
                                   {}};
    LiveDigitalCapturedCycle second = first;
    second.followingPCM16Samples = pcm16(audio, edge + slot, edge);
    return {first, second};
}

const LiveDigitalDecodedMessage* findText(const LiveDigitalDecodedCycle& cycle, const QString& text)
{
    // Exactly one message must show the text, so a duplicate decode fails here; with no match, a
    // null pointer goes back for the caller's assert.
    const auto count = std::count_if(cycle.messages.begin(), cycle.messages.end(),
                                     [&](const auto& m) { return m.text == text; });
    EXPECT_EQ(count, 1) << text.toStdString();
    const auto it = std::find_if(cycle.messages.begin(), cycle.messages.end(),
                                 [&](const auto& m) { return m.text == text; });
    return it == cycle.messages.end() ? nullptr : &*it;
}

void expectHeard(const LiveDigitalDecodedCycle& cycle, const Sent& sent, double timeTolerance)
{
    const LiveDigitalDecodedMessage* message = findText(cycle, sent.shownText);
    ASSERT_NE(message, nullptr) << sent.message;
    EXPECT_NEAR(message->estimatedAt, slotStart + sent.slotSeconds, timeTolerance) << sent.message;
    // Frequency may be off by up to 3.2 Hz; the time tolerance is set per mode.
    EXPECT_NEAR(message->audioFrequencyHz, sent.frequencyHz, 3.2) << sent.message;
}

bool sortedByFrequency(const LiveDigitalDecodedCycle& cycle)
{
    return std::is_sorted(cycle.messages.begin(), cycle.messages.end(), [](const auto& a, const auto& b) {
        return a.audioFrequencyHz < b.audioFrequencyHz;
    });
}

// For each mode: one transmission inside the slot, a telemetry message, one starting before the
// slot, and one that is expected only once the following audio is there.
struct ModeCase {
    DigitalSlotMode mode;
    std::uint32_t rate;
    double timeTolerance;
    Sent inSlot, telemetry, early, late;
};

TEST(LiveCycleDecoderOnTheEngine, FindsTransmissionsInTheSlotAndAcrossBothBoundaries)
{
    const ModeCase cases[] = {
        {DigitalSlotMode::ft8,
         48000,
         0.08,
         {"CQ K1ABC FN42", 0.5, 1000, QStringLiteral("CQ K1ABC FN42")},
         {"123456789ABCDEF012", 0.8, 1800, QStringLiteral("Telemetry hex: 123456789ABCDEF012")},
         {"K1ABC W9XYZ EN37", -1.5, 1400, QStringLiteral("K1ABC W9XYZ EN37")},
         {"W9XYZ K1ABC -11", 3.0, 600, QStringLiteral("W9XYZ K1ABC -11")}},
        {DigitalSlotMode::ft4,
         12000,
         0.04,
         {"CQ K1ABC FN42", 0.5, 1000, QStringLiteral("CQ K1ABC FN42")},
         {"123456789ABCDEF012", 0.3, 1800, QStringLiteral("Telemetry hex: 123456789ABCDEF012")},
         {"K1ABC W9XYZ EN37", -1.0, 1400, QStringLiteral("K1ABC W9XYZ EN37")},
         {"W9XYZ K1ABC -11", 3.0, 600, QStringLiteral("W9XYZ K1ABC -11")}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode == DigitalSlotMode::ft8 ? "FT8" : "FT4");
        // TMPDIR points at an empty private folder for this case, so the isEmpty checks catch any
        // temporary file the decoder leaves.
        PrivateTemporaryFolder temporary;
        const auto [firstDelivery, secondDelivery] =
            deliveries(c.mode, c.rate, {c.inSlot, c.telemetry, c.early, c.late});

        // Decoded with no earlier result, the first delivery already hears the early transmission
        // through its preceding audio.
        const LiveDigitalDecodedCycle first = LiveDigitalCycleDecoder::decode(firstDelivery, nullptr);
        EXPECT_TRUE(temporary.isEmpty());
        ASSERT_TRUE(first.waterfall.has_value());
        EXPECT_NEAR(first.waterfall->durationSeconds, periodSeconds(c.mode), 0.01);
        expectHeard(first, c.inSlot, c.timeTolerance);
        expectHeard(first, c.telemetry, c.timeTolerance);
        expectHeard(first, c.early, c.timeTolerance);
        EXPECT_TRUE(sortedByFrequency(first));

        // Given the first result, the second delivery adds the late transmission and keeps every
        // earlier message and the same waterfall.
        const LiveDigitalDecodedCycle second = LiveDigitalCycleDecoder::decode(secondDelivery, &first);
        EXPECT_TRUE(temporary.isEmpty());
        expectHeard(second, c.late, c.timeTolerance);
        for (const LiveDigitalDecodedMessage& earlier : first.messages)
            EXPECT_NE(std::find(second.messages.begin(), second.messages.end(), earlier),
                      second.messages.end())
                << "kept: " << earlier.text.toStdString();
        EXPECT_EQ(second.waterfall, first.waterfall);
        EXPECT_GT(second.decoderSeconds, first.decoderSeconds);
        EXPECT_TRUE(sortedByFrequency(second));
    }
}

} // namespace
} // namespace velmo::live_digital_cycle_decoder_engine_test
