// One unauthenticated SNTP version 4 query to a numeric IPv4 time server: an estimate of how far this
// machine's clock is from the server's. The clock is only read, never set.
#pragma once

#include "support/ipv4_address.h"

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace velmo
{

// Time points are seconds since 1970-01-01 00:00:00 UTC, as everywhere in live receive.
struct SNTPClockReading {
    double offsetSeconds = 0;    // server clock minus this machine's: positive when the server is ahead
    double roundTripSeconds = 0; // network delay, never negative
    std::uint8_t stratum = 0;    // 1 ... 15
    double observedAt = 0;       // wall-clock time the reply arrived

    bool operator==(const SNTPClockReading&) const = default;
};

namespace SNTPClockProbe
{

struct Outcome {
    enum class Kind { reading, invalidAddress, unavailable, invalidReply, clockChanged };

    Kind kind = Kind::unavailable;
    std::optional<SNTPClockReading> reading; // present exactly for Kind::reading

    static Outcome of(Kind kind) { return {kind, std::nullopt}; }
    static Outcome of(const SNTPClockReading& reading) { return {Kind::reading, reading}; }

    // The sentence the timing card shows.
    QString description() const;

    bool operator==(const Outcome&) const = default;
};

inline constexpr std::uint16_t defaultPort = 123;
inline constexpr std::int32_t defaultTimeoutMilliseconds = defaultProbeTimeoutMilliseconds;
inline constexpr std::size_t packetSize = 48;
// Seconds from 1900-01-01 (the NTP epoch) to 1970-01-01.
inline constexpr double ntpEpochOffsetSeconds = 2'208'988'800.0;

using Packet = std::array<std::uint8_t, packetSize>;

// The two clocks one check reads. The uptime clock never jumps, so comparing the two exposes a wall-clock
// change during the exchange.
struct Clocks {
    std::function<double()> wallNow;   // seconds since 1970
    std::function<double()> uptimeNow; // seconds since an arbitrary start

    static Clocks system();
};

// Sends one request and waits until the timeout (1 ms to 3 s) for a reply that passes every check, judging
// each datagram that arrives meanwhile; every failure is an outcome.
Outcome check(const QString& ipv4, std::uint16_t port = defaultPort,
              std::int32_t timeoutMilliseconds = defaultTimeoutMilliseconds,
              const Clocks& clocks = Clocks::system());

// How long check waits for the reply: the timeout limited to 1 ... 3,000 ms.
int replyWaitMilliseconds(std::int32_t timeoutMilliseconds);

// A client request (leap indicator 0, version 4, mode 3) with its transmit timestamp set to the time.
Packet request(double at);

// The 8-byte NTP timestamp of the time at the position: whole seconds since 1900 modulo 2^32 (so times from
// 2036 on wrap into the next era), then the fraction in units of 2^-32 s, both big-endian.
void writeTimestamp(double time, std::span<std::uint8_t> bytes, std::size_t position);

// The timestamp at the position, placed in the 2^32-second era that brings it closest to `near`; nothing
// for an all-zero timestamp.
std::optional<double> timestamp(std::span<const std::uint8_t> bytes, std::size_t position, double near);

// The reading a reply gives for its request, or nothing when the reply is short, unsynchronised, from the
// wrong mode, version or stratum, not an answer to this request, or gives an impossible delay or an offset
// that is not finite.
std::optional<SNTPClockReading> reading(std::span<const std::uint8_t> reply,
                                        std::span<const std::uint8_t> request, double sentAt,
                                        double receivedAt);

} // namespace SNTPClockProbe

} // namespace velmo
