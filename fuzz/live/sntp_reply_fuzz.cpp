// A typed time-server address and a datagram as it arrives: the first line is the address text, the rest
// the reply to a request sent at a time taken from the reply's own last bytes.
#include "fuzz_check.h"
#include "live/clock/sntp_clock_probe.h"
#include "support/ipv4_address.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace P = velmo::SNTPClockProbe;

namespace
{

void checkAddress(const QString& typed)
{
    const std::optional<sockaddr_in> address = velmo::ipv4SocketAddress(typed, P::defaultPort);
    const std::optional<QString> canonical = velmo::validatedIPv4(typed);
    VELMO_FUZZ_CHECK(address.has_value() == canonical.has_value());
    if (!address)
        return;
    VELMO_FUZZ_CHECK(address->sin_family == AF_INET && ntohs(address->sin_port) == P::defaultPort);
    // Four decimal parts without leading zeros, each read as decimal.
    const QStringList parts = canonical->split(u'.');
    VELMO_FUZZ_CHECK(parts.size() == 4);
    std::uint32_t expected = 0;
    for (const QString& part : parts) {
        VELMO_FUZZ_CHECK(!part.isEmpty() && part.size() <= 3 && (part.size() == 1 || part.front() != u'0'));
        bool ok = false;
        const uint value = part.toUInt(&ok, 10);
        VELMO_FUZZ_CHECK(ok && value <= 255);
        expected = expected << 8 | value;
    }
    VELMO_FUZZ_CHECK(ntohl(address->sin_addr.s_addr) == expected);
    VELMO_FUZZ_CHECK(velmo::validatedIPv4(*canonical) == canonical);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = velmo::fuzz::bytes(data, size);
    const qsizetype lineEnd = bytes.indexOf('\n');
    checkAddress(QString::fromUtf8(lineEnd < 0 ? bytes : bytes.left(lineEnd)));
    const QByteArray reply = lineEnd < 0 ? QByteArray() : bytes.mid(lineEnd + 1);

    // The send time and round trip come from the input, so both eras and odd clocks are reached.
    std::uint32_t seconds = 1'797'000'000;
    std::uint16_t milliseconds = 40;
    if (reply.size() >= 54) {
        std::memcpy(&seconds, reply.constData() + reply.size() - 6, 4);
        std::memcpy(&milliseconds, reply.constData() + reply.size() - 2, 2);
    }
    const double sentAt = double(seconds) + 0.5;
    const double receivedAt = sentAt + milliseconds / 1000.0;
    const P::Packet request = P::request(sentAt);
    const std::span<const std::uint8_t> replyBytes(reinterpret_cast<const std::uint8_t*>(reply.constData()),
                                                   std::size_t(reply.size()));
    const std::optional<velmo::SNTPClockReading> reading =
        P::reading(replyBytes, request, sentAt, receivedAt);
    if (!reading)
        return 0;
    VELMO_FUZZ_CHECK(reply.size() >= 48);
    VELMO_FUZZ_CHECK(std::memcmp(reply.constData() + 24, request.data() + 40, 8) == 0);
    VELMO_FUZZ_CHECK(reading->stratum >= 1 && reading->stratum <= 15);
    // Server times are read in the era nearest this clock, so no offset exceeds half an era (plus the
    // exchange's own seconds).
    VELMO_FUZZ_CHECK(std::isfinite(reading->offsetSeconds) &&
                     std::abs(reading->offsetSeconds) <= 2147483648.0 + 4.0);
    VELMO_FUZZ_CHECK(reading->roundTripSeconds >= 0 && reading->roundTripSeconds <= 3.5);
    VELMO_FUZZ_CHECK(reading->observedAt == receivedAt);
    VELMO_FUZZ_CHECK(!P::Outcome::of(*reading).description().isEmpty());
    return 0;
}
