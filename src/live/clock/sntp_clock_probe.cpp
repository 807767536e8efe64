// The network side of the clock probe: one UDP request, one reply, both clocks read around them.
#include "live/clock/sntp_clock_probe.h"

#include "support/ipv4_address.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmo::SNTPClockProbe
{

namespace
{

// Upper bound of the reply wait. replyWaitMilliseconds clamps any requested timeout into 1 … 3000
// ms.
constexpr int longestWaitMilliseconds = 3000;
// The longest wall-clock span allowed between send and receive, 0.5 s beyond the longest wait,
// before the exchange counts as a clock change.
constexpr double longestExchangeSeconds = 3.5;
// Wall clock and uptime may drift apart a little; more than this means the wall clock was set.
constexpr double clockDisagreementSeconds = 0.1;

using Kind = Outcome::Kind;

// Closes the socket on every way out.
class UDPSocket
{
  public:
    // socket returns -1 on failure, which isOpen reports. SOCK_CLOEXEC keeps the descriptor from
    // being inherited across exec.
    UDPSocket() : descriptor_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~UDPSocket()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    // Copies are deleted so the descriptor is closed exactly once.
    UDPSocket(const UDPSocket&) = delete;
    UDPSocket& operator=(const UDPSocket&) = delete;

    bool isOpen() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }

  private:
    int descriptor_;
};

// An ICMP "port unreachable" for our request: nothing listens there, so the server is not available.
bool meansNoServer(int error)
{
    // On a connected UDP socket, an ICMP error for an earlier datagram surfaces as one of these
    // errno values on a later recv.
    return error == ECONNREFUSED || error == EHOSTUNREACH || error == ENETUNREACH || error == EHOSTDOWN;
}

// Waits until the socket is readable or `deadline` (uptime seconds) passes. False on silence or when the
// socket reports an error instead.
bool waitForReply(int descriptor, double deadline, const Clocks& clocks)
{
    while (true) {
        // Recomputed from the clock on every pass, so an interrupted poll does not restart the
        // full wait. ceil rounds up, so 0.4 ms left becomes 1 ms rather than a timeout; 2.3451 s
        // left gives 2346 ms.
        const int remaining = static_cast<int>(std::ceil((deadline - clocks.uptimeNow()) * 1000.0));
        if (remaining <= 0)
            return false;
        pollfd entry{descriptor, POLLIN, 0};
        const int ready = ::poll(&entry, 1, remaining);
        if (ready > 0)
            return (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0 && (entry.revents & POLLIN) != 0;
        // Only an interrupted poll loops again. A timeout or any other poll error ends the wait.
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

Clocks Clocks::system()
{
    return {
        [] {
            using namespace std::chrono;
            // Wall time in seconds since 1970 from system_clock; it moves when the clock is set.
            return duration<double>(system_clock::now().time_since_epoch()).count();
        },
        [] {
            using namespace std::chrono;
            // steady_clock never goes back, so its differences measure real elapsed time. Only
            // differences of it are used.
            return duration<double>(steady_clock::now().time_since_epoch()).count();
        },
    };
}

int replyWaitMilliseconds(std::int32_t timeoutMilliseconds)
{
    // Example: a timeout of 0 or less waits 1 ms, and 10000 waits 3000 ms.
    return std::clamp<std::int32_t>(timeoutMilliseconds, 1, longestWaitMilliseconds);
}

Outcome check(const QString& ipv4, std::uint16_t port, std::int32_t timeoutMilliseconds, const Clocks& clocks)
{
    // Text that ipv4SocketAddress cannot parse ends the check before any socket is opened.
    const std::optional<sockaddr_in> address = ipv4SocketAddress(ipv4, port);
    if (!address)
        return Outcome::of(Kind::invalidAddress);

    UDPSocket socket;
    if (!socket.isOpen())
        return Outcome::of(Kind::unavailable);
    // Connecting fixes the peer, so send needs no address. The kernel then hands back only
    // datagrams from that address and port, plus ICMP errors for it.
    if (::connect(socket.descriptor(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
        return Outcome::of(Kind::unavailable);

    // Both clocks are read together before the request is built. The wall time goes into the
    // request and into reading(); the uptime anchors the deadline and the drift test.
    const double sentAt = clocks.wallNow();
    const double sentUptime = clocks.uptimeNow();
    const Packet packet = request(sentAt);
    ssize_t sent;
    // Retried only on EINTR. MSG_NOSIGNAL keeps a failed send from raising SIGPIPE. A short or
    // failed send is reported as unavailable.
    do
        sent = ::send(socket.descriptor(), packet.data(), packet.size(), MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent != static_cast<ssize_t>(packet.size()))
        return Outcome::of(Kind::unavailable);

    // Stray or forged datagrams may arrive before the server's answer: every datagram until the deadline is
    // judged, and only when none passes is the reply invalid.
    const double deadline = sentUptime + replyWaitMilliseconds(timeoutMilliseconds) / 1000.0;
    // The deadline sits on the uptime clock, so setting the wall clock neither shortens nor
    // stretches the wait.
    bool sawInvalidReply = false;
    std::array<std::uint8_t, 512> buffer{};
    while (waitForReply(socket.descriptor(), deadline, clocks)) {
        ssize_t received;
        do
            received = ::recv(socket.descriptor(), buffer.data(), buffer.size(), MSG_DONTWAIT);
        while (received < 0 && errno == EINTR);
        // errno is saved before the clock calls, which may change it.
        const int receiveError = errno;
        const double receivedAt = clocks.wallNow();
        const double receivedUptime = clocks.uptimeNow();
        if (received < 0) {
            if (receiveError == EAGAIN || receiveError == EWOULDBLOCK)
                continue;
            // A refusal after an invalid datagram still reports invalidReply, since a reply was
            // seen. Any other receive error also counts as an invalid reply.
            if (meansNoServer(receiveError))
                return Outcome::of(sawInvalidReply ? Kind::invalidReply : Kind::unavailable);
            return Outcome::of(Kind::invalidReply);
        }

        const double wallInterval = receivedAt - sentAt;
        const double uptimeInterval = receivedUptime - sentUptime;
        // Written as negated comparisons so a NaN interval also fails. Example: a wall span of
        // 0.20 s against an uptime span of 0.05 s differs by 0.15 s, so the wall clock was set
        // mid-check and no offset is trusted.
        if (!(wallInterval >= 0 && wallInterval <= longestExchangeSeconds) ||
            !(std::abs(wallInterval - uptimeInterval) < clockDisagreementSeconds))
            return Outcome::of(Kind::clockChanged);

        const std::span<const std::uint8_t> reply(buffer.data(), static_cast<std::size_t>(received));
        // reading() gets the request packet and both wall times. A datagram it rejects only sets
        // sawInvalidReply, and the loop keeps listening.
        if (const std::optional<SNTPClockReading> result = reading(reply, packet, sentAt, receivedAt))
            return Outcome::of(*result);
        sawInvalidReply = true;
    }
    // Deadline reached: invalidReply if any datagram came and failed, unavailable when nothing
    // arrived.
    return Outcome::of(sawInvalidReply ? Kind::invalidReply : Kind::unavailable);
}

QString Outcome::description() const
{
    switch (kind) {
    case Kind::reading: {
        // A reading kind without a value formats a default-constructed reading.
        const SNTPClockReading value = reading.value_or(SNTPClockReading{});
        const double offsetMilliseconds = value.offsetSeconds * 1000;
        // A positive offset reads as the server being ahead. Example: offsetSeconds -0.0123 gives
        // "12 ms behind this Mac".
        return QString::asprintf("Server estimate: %.0f ms %s this Mac. Round trip: %.0f ms · stratum %d. "
                                 "This unauthenticated one-shot estimate does not change the Mac clock.",
                                 std::abs(offsetMilliseconds),
                                 offsetMilliseconds >= 0 ? "ahead of" : "behind",
                                 value.roundTripSeconds * 1000, static_cast<int>(value.stratum));
    }
    case Kind::invalidAddress:
        return QStringLiteral("Enter a numeric IPv4 time-server address.");
    case Kind::unavailable:
        return QStringLiteral(
            "The time server did not answer within three seconds. UDP port 123 may be blocked.");
    case Kind::invalidReply:
        return QStringLiteral(
            "The time server returned an invalid or unsynchronized reply. No offset was accepted.");
    case Kind::clockChanged:
        return QStringLiteral("The Mac wall clock moved during the check. Try again after it settles.");
    }
    // Reached only for a kind value outside the listed cases.
    return {};
}

} // namespace velmo::SNTPClockProbe
