// The SNTP packet: requests, timestamps, and the strict check of a reply.
#include "live/clock/sntp_clock_probe.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmo::SNTPClockProbe
{

namespace
{

constexpr double twoTo32 = 4'294'967'296.0;
constexpr std::size_t originateAt = 24;
constexpr std::size_t receiveAt = 32;
constexpr std::size_t transmitAt = 40;
constexpr double longestPacketExchangeSeconds = 3.5;
// A slightly negative delay is rounding between the two clocks, not a broken server.
constexpr double smallestDelaySeconds = -0.01;

void writeBigEndian32(std::uint32_t value, std::span<std::uint8_t> bytes, std::size_t position)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[position + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

std::uint32_t readBigEndian32(std::span<const std::uint8_t> bytes, std::size_t position)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | bytes[position + i];
    return value;
}

} // namespace

Packet request(double at)
{
    Packet packet{};
    packet[0] = 0x23; // leap indicator 0, version 4, mode 3 (client)
    writeTimestamp(at, packet, transmitAt);
    return packet;
}

void writeTimestamp(double time, std::span<std::uint8_t> bytes, std::size_t position)
{
    std::uint32_t seconds = 0;
    std::uint32_t fraction = 0;
    const double sinceEpoch = time + ntpEpochOffsetSeconds;
    if (std::isfinite(sinceEpoch)) {
        const double whole = std::floor(sinceEpoch);
        // The low 32 bits of the whole seconds, also for times before 1900 or from 2036 on.
        seconds = static_cast<std::uint32_t>(whole - std::floor(whole / twoTo32) * twoTo32);
        const double scaled = std::floor((sinceEpoch - whole) * twoTo32);
        fraction = static_cast<std::uint32_t>(std::clamp(scaled, 0.0, twoTo32 - 1));
    }
    writeBigEndian32(seconds, bytes, position);
    writeBigEndian32(fraction, bytes, position + 4);
}

std::optional<double> timestamp(std::span<const std::uint8_t> bytes, std::size_t position, double near)
{
    if (std::all_of(bytes.begin() + position, bytes.begin() + position + 8, [](auto b) { return b == 0; }))
        return std::nullopt;
    const double seconds = readBigEndian32(bytes, position);
    const double fraction = readBigEndian32(bytes, position + 4);
    const double inFirstEra = (seconds - ntpEpochOffsetSeconds) + fraction / twoTo32;
    const double era = std::round((near - inFirstEra) / twoTo32); // halves away from zero
    return inFirstEra + era * twoTo32;
}

std::optional<SNTPClockReading> reading(std::span<const std::uint8_t> reply,
                                        std::span<const std::uint8_t> request, double sentAt,
                                        double receivedAt)
{
    if (reply.size() < packetSize || request.size() != packetSize)
        return std::nullopt;
    const std::uint8_t header = reply[0];
    const int leapIndicator = header >> 6;
    const int version = (header >> 3) & 0x07;
    const int mode = header & 0x07;
    const std::uint8_t stratum = reply[1];
    if (leapIndicator == 3 || mode != 4 || (version != 3 && version != 4) || stratum < 1 || stratum > 15)
        return std::nullopt;
    // The server must echo our transmit timestamp, or this is not the answer to our request.
    if (std::memcmp(reply.data() + originateAt, request.data() + transmitAt, 8) != 0)
        return std::nullopt;
    const std::optional<double> serverReceived = timestamp(reply, receiveAt, sentAt);
    const std::optional<double> serverSent = timestamp(reply, transmitAt, sentAt);
    if (!serverReceived || !serverSent)
        return std::nullopt;
    const double t1 = sentAt;
    const double t2 = *serverReceived;
    const double t3 = *serverSent;
    const double t4 = receivedAt;
    if (!(t1 <= t4) || t4 - t1 > longestPacketExchangeSeconds || !(t2 <= t3))
        return std::nullopt;
    const double delay = (t4 - t1) - (t3 - t2);
    if (!std::isfinite(delay) || delay < smallestDelaySeconds || delay > longestPacketExchangeSeconds)
        return std::nullopt;
    const double offset = ((t2 - t1) + (t3 - t4)) / 2;
    // Server timestamps are read in the era nearest this clock, so any offset within half an era (about 68
    // years either way) comes out right: a clock reset to 1970 is shown how far off it is.
    if (!std::isfinite(offset))
        return std::nullopt;
    return SNTPClockReading{offset, std::max(delay, 0.0), stratum, receivedAt};
}

} // namespace velmo::SNTPClockProbe
