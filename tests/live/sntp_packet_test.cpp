/*
 * Tests the SNTP probe's packet layer without a network: building the request, writing and reading
 * NTP timestamps across the era wrap, and turning a reply into offset and round trip. They also
 * cover refusing malformed or implausible replies, the card's outcome sentences and the clamp on
 * the reply wait. replyTo builds each reply from a known clock lead, round trip and hold time, so
 * the offset and delay that reading() should return can be predicted exactly.
 */
#include "live/clock/sntp_clock_probe.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace velmo::sntp_packet_test
{
namespace
{

using namespace SNTPClockProbe;
using Bytes = std::vector<std::uint8_t>;

// The fixed client send time, also passed to timestamp() as the reference that places a 32-bit
// seconds field in the right era.
constexpr double sentAt = 1'797'000'000.0;  // 2026-12-12
// In Unix seconds this is 2^32 − ntpEpochOffsetSeconds, the moment the NTP seconds field returns
// to zero.
constexpr double eraWrap = 2'085'978'496.0; // 2036-02-07 06:28:16 UTC

// A reply to `request` from a server `ahead` seconds in front of the client, received `roundTrip` after
// sending, with the server holding the request for `hold` seconds.
Bytes replyTo(const Packet& request, double ahead, double roundTrip, double hold = 0)
{
    Bytes reply(48, 0);
    reply[0] = 0x24; // LI 0, version 4, mode 4
    reply[1] = 2;
    // The request's transmit stamp (bytes 40..47) becomes the reply's originate field (24..31),
    // which reading() must match.
    std::copy(request.begin() + 40, request.end(), reply.begin() + 24);
    // The hold is centred in the round trip, so the one-way legs are equal and the offset comes
    // out as exactly `ahead`.
    const double serverReceived = sentAt + (roundTrip - hold) / 2 + ahead;
    writeTimestamp(serverReceived, reply, 32);
    writeTimestamp(serverReceived + hold, reply, 40);
    return reply;
}

TEST(SNTPPacket, RequestIsAVersion4ClientPacketCarryingOnlyItsSendTime)
{
    // Everything before the transmit field must be zero; only the send time stored at byte 40
    // identifies the request.
    const Packet packet = request(sentAt + 0.5);
    EXPECT_EQ(packet[0], 0x23);
    for (std::size_t i = 1; i < 40; ++i)
        EXPECT_EQ(packet[i], 0) << "byte " << i;
    ASSERT_TRUE(timestamp(packet, 40, sentAt).has_value());
    EXPECT_NEAR(*timestamp(packet, 40, sentAt), sentAt + 0.5, 1e-6);
}

TEST(SNTPPacket, TimestampsRoundTripAcrossThe2036EraWrap)
{
    // (The wrap instant itself is all zero bytes on the wire, which means "no timestamp".)
    for (const double time :
         {0.25, sentAt, eraWrap - 0.5, eraWrap + 0.25, eraWrap + 86400.5, 2'208'988'800.75}) {
        Bytes bytes(8, 0);
        writeTimestamp(time, bytes, 0);
        // After the wrap the seconds field starts again from small values; for example, eraWrap +
        // 0.25 gives whole = 2^32 and a field of 0.
        const auto whole = static_cast<std::uint64_t>(std::floor(time + ntpEpochOffsetSeconds));
        const std::uint32_t seconds =
            (std::uint32_t(bytes[0]) << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
        EXPECT_EQ(seconds, static_cast<std::uint32_t>(whole % 4'294'967'296ULL)) << std::fixed << time;
        // A reference 100 s away, in the same era, is enough for timestamp() to restore the full
        // time from the wrapped field.
        const std::optional<double> back = timestamp(bytes, 0, time + 100);
        ASSERT_TRUE(back.has_value());
        EXPECT_NEAR(*back, time, 1e-6) << std::fixed << time;
    }
    Bytes zero(8, 0);
    EXPECT_FALSE(timestamp(zero, 0, sentAt).has_value());
}

TEST(SNTPPacket, ReadingGivesOffsetAndRoundTripOfASaneReply)
{
    const Packet sent = request(sentAt);
    // With a 0.25 lead, a 0.040 round trip and a 0.001 hold, the server receives at +0.2695 and
    // sends at +0.2705. The offset is (0.2695 + (0.2705 − 0.040)) / 2 = 0.25, and the delay is
    // 0.040 − 0.001 = 0.039.
    const auto ahead = reading(replyTo(sent, 0.25, 0.040, 0.001), sent, sentAt, sentAt + 0.040);
    ASSERT_TRUE(ahead.has_value());
    EXPECT_NEAR(ahead->offsetSeconds, 0.25, 1e-5);
    EXPECT_NEAR(ahead->roundTripSeconds, 0.039, 1e-5);
    EXPECT_EQ(ahead->stratum, 2);
    // observedAt is the client receive time passed in.
    EXPECT_EQ(ahead->observedAt, sentAt + 0.040);

    const auto behind = reading(replyTo(sent, -0.25, 0.040), sent, sentAt, sentAt + 0.040);
    ASSERT_TRUE(behind.has_value());
    EXPECT_NEAR(behind->offsetSeconds, -0.25, 1e-5);

    // Version 3 servers are fine, and only the first 48 bytes of a longer reply count.
    Bytes longer = replyTo(sent, 0.25, 0.040);
    longer[0] = 0x1C;
    longer.resize(60, 0xFF);
    EXPECT_TRUE(reading(longer, sent, sentAt, sentAt + 0.040).has_value());
}

TEST(SNTPPacket, RefusesUnsynchronisedForeignOrMalformedReplies)
{
    const Packet sent = request(sentAt);
    const struct {
        const char* fault;
        std::function<void(Bytes&)> spoil;
    } cases[] = {
        {"leap indicator 3", [](Bytes& r) { r[0] = 0xE4; }},
        {"mode 5", [](Bytes& r) { r[0] = 0x25; }},
        {"version 2", [](Bytes& r) { r[0] = 0x14; }},
        {"stratum 0", [](Bytes& r) { r[1] = 0; }},
        {"stratum 16", [](Bytes& r) { r[1] = 16; }},
        {"originate differs in its last byte", [](Bytes& r) { r[31] ^= 0x01; }},
        {"receive time all zeros", [](Bytes& r) { std::fill(r.begin() + 32, r.begin() + 40, 0); }},
        {"transmit time all zeros", [](Bytes& r) { std::fill(r.begin() + 40, r.end(), 0); }},
        {"47 bytes", [](Bytes& r) { r.resize(47); }},
        {"server sent before it received",
         [](Bytes& r) { writeTimestamp(*timestamp(r, 32, sentAt) - 0.001, r, 40); }},
    };
    // The unspoilt reply must pass, so each refusal below comes from its one spoiled field.
    EXPECT_TRUE(reading(replyTo(sent, 0.25, 0.04, 0.01), sent, sentAt, sentAt + 0.04).has_value());
    for (const auto& c : cases) {
        Bytes reply = replyTo(sent, 0.25, 0.04, 0.01);
        c.spoil(reply);
        EXPECT_FALSE(reading(reply, sent, sentAt, sentAt + 0.04).has_value()) << c.fault;
    }
    const Bytes good = replyTo(sent, 0.25, 0.04);
    // The remaining refusals come from the client side: a receive time before the send time, an
    // exchange longer than 3.5 s, and a request one byte short.
    EXPECT_FALSE(reading(good, sent, sentAt, sentAt - 0.001).has_value()) << "reply before request";
    EXPECT_FALSE(reading(good, sent, sentAt, sentAt + 3.6).has_value()) << "exchange over 3.5 s";
    EXPECT_FALSE(reading(good, Bytes(sent.begin(), sent.end() - 1), sentAt, sentAt + 0.04).has_value());
}

TEST(SNTPPacket, SlightlyNegativeDelayCountsAsZeroButALargerOneIsRefused)
{
    const Packet sent = request(sentAt);
    // 10 ms between send and receive here, but the server claims to have held the request longer.
    const auto nearlyZero = reading(replyTo(sent, 0.1, 0.010, 0.015), sent, sentAt, sentAt + 0.010);
    ASSERT_TRUE(nearlyZero.has_value());
    EXPECT_EQ(nearlyZero->roundTripSeconds, 0.0);
    EXPECT_TRUE(Outcome::of(*nearlyZero).description().contains(QStringLiteral("Round trip: 0 ms")));
    EXPECT_FALSE(reading(replyTo(sent, 0.1, 0.010, 0.030), sent, sentAt, sentAt + 0.010).has_value());
}

TEST(SNTPPacket, OffsetsBeyondAQuarterEraAreRefused)
{
    constexpr double year = 365.25 * 86400;
    // A quarter era is 2^30 s, about 34 years, so a lead of 30 years is read and a lead of 50
    // years is refused.
    constexpr double quarterEra = 4'294'967'296.0 / 4;
    const struct {
        double ahead;
        bool accepted;
    } cases[] = {
        {3600, true},
        {-30 * year, true},
        {30 * year, true},
        {quarterEra - 10, true},
        {quarterEra + 10, false},
        {-(quarterEra + 10), false},
        {50 * year, false},
        {-50 * year, false},
    };
    const Packet sent = request(sentAt);
    for (const auto& c : cases) {
        const auto result = reading(replyTo(sent, c.ahead, 0.040), sent, sentAt, sentAt + 0.040);
        EXPECT_EQ(result.has_value(), c.accepted) << std::fixed << c.ahead << " s ahead";
        // The offset is checked only where acceptance was expected, so an unexpected accept is
        // reported once, by the check above.
        if (result && c.accepted) {
            EXPECT_NEAR(result->offsetSeconds, c.ahead, 1e-3) << std::fixed << c.ahead;
        }
    }
}

TEST(SNTPOutcome, DescriptionsAreTheCardsSentences)
{
    // The fields are offset, round trip, stratum and observation time; a 0.25 s lead appears as
    // 250 ms ahead.
    const SNTPClockReading ahead{0.25, 0.040, 2, sentAt};
    EXPECT_EQ(Outcome::of(ahead).description(),
              QStringLiteral("Server estimate: 250 ms ahead of this Mac. Round trip: 40 ms · stratum 2. This "
                             "unauthenticated one-shot estimate does not change the Mac clock."));
    EXPECT_TRUE(Outcome::of(SNTPClockReading{-0.25, 0.04, 3, sentAt})
                    .description()
                    .startsWith(QStringLiteral("Server estimate: 250 ms behind this Mac.")));
    // The sentence gives whole milliseconds, so 12.3 ms behind reads as 12 ms.
    EXPECT_TRUE(Outcome::of(SNTPClockReading{-0.0123, 0.001, 1, sentAt})
                    .description()
                    .startsWith(QStringLiteral("Server estimate: 12 ms behind this Mac.")));
    // A zero offset is worded as ahead.
    EXPECT_TRUE(Outcome::of(SNTPClockReading{0.0, 0.001, 1, sentAt})
                    .description()
                    .startsWith(QStringLiteral("Server estimate: 0 ms ahead of this Mac.")));
    using Kind = Outcome::Kind;
    EXPECT_EQ(Outcome::of(Kind::invalidAddress).description(), "Enter a numeric IPv4 time-server address.");
    EXPECT_EQ(Outcome::of(Kind::unavailable).description(),
              "The time server did not answer within three seconds. UDP port 123 may be blocked.");
    EXPECT_EQ(Outcome::of(Kind::invalidReply).description(),
              "The time server returned an invalid or unsynchronized reply. No offset was accepted.");
    EXPECT_EQ(Outcome::of(Kind::clockChanged).description(),
              "The Mac wall clock moved during the check. Try again after it settles.");
}

TEST(SNTPPacket, ReplyWaitIsLimitedToOneMillisecondToThreeSeconds)
{
    // Zero and negative waits rise to 1 ms, and longer ones are cut to 3000 ms.
    EXPECT_EQ(replyWaitMilliseconds(0), 1);
    EXPECT_EQ(replyWaitMilliseconds(-20), 1);
    EXPECT_EQ(replyWaitMilliseconds(250), 250);
    EXPECT_EQ(replyWaitMilliseconds(10'000), 3000);
}

} // namespace
} // namespace velmo::sntp_packet_test
