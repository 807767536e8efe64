/*
 * Decides whether an SSH server answers at a numeric IPv4 address. It opens one non-blocking TCP
 * connection and reads, without sending anything, until the first line feed, all under one
 * deadline set when check() begins. A failed connection maps to unavailable, a silent or malformed
 * answer to noSSHBanner, and an accepted identification line to banner. description() turns each
 * outcome into the page's sentence.
 */
#include "maintenance/network/ssh_banner_probe.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmo
{

namespace
{

using Clock = std::chrono::steady_clock;
using Kind = SSHBannerProbe::Outcome::Kind;

// Ceiling for any single poll, and the upper clamp in pollTime.
constexpr int longestWaitMilliseconds = 3000;
// Longest identification line accepted before its line feed. Reading also stops once more than
// this many bytes have arrived without one.
constexpr qsizetype longestLineBytes = 255;

// Closes the socket on every way out.
struct SocketGuard {
    int descriptor;
    ~SocketGuard()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
};

// Milliseconds left to the deadline, rounded up, held between 0 and 3,000.
int pollTime(Clock::time_point deadline)
{
    // Rounded up so a deadline 0.4 ms away still polls for 1 ms instead of 0. A passed deadline
    // gives 0.
    const auto left = std::chrono::duration<double, std::milli>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp(std::ceil(left), 0.0, double(longestWaitMilliseconds)));
}

// A hangup or error counts as ready, so the next call (getsockopt or recv) reports the failure
// itself. An interrupted poll restarts with the full wait.
bool waitFor(int descriptor, short events, int milliseconds)
{
    pollfd entry{descriptor, events, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (entry.revents & (events | POLLHUP | POLLERR)) != 0;
}

} // namespace

QString SSHBannerProbe::Outcome::description() const
{
    switch (kind) {
    case Kind::banner:
        return QStringLiteral("SSH service answered: ") + bannerText +
               QStringLiteral(
                   "\nThis confirms a network endpoint only. Radio model, firmware, and CAT safety "
                   "are unverified.");
    case Kind::invalidAddress:
        return QStringLiteral("Enter a numeric IPv4 address, such as 192.168.1.20.");
    case Kind::unavailable:
        return QStringLiteral(
            "SSH port 22 did not answer within three seconds. Check the address, network and "
            "macOS Local Network permission.");
    case Kind::noSSHBanner:
        return QStringLiteral(
            "The connection opened, but no valid SSH identification banner arrived within three seconds.");
    }
    return {};
}

std::optional<QString> SSHBannerProbe::validatedBanner(const QByteArray& received)
{
    const qsizetype lineFeed = received.indexOf('\n');
    // Index 0 means an empty first line. For example, "SSH-2.0-x\r\n" has its line feed at 10 and
    // passes this test.
    if (lineFeed <= 0 || lineFeed > longestLineBytes)
        return std::nullopt;
    QByteArray line = received.left(lineFeed);
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.size() < 8)
        return std::nullopt;
    // char may be signed, so bytes at or above 0x80 read as negative and fail the first test. An
    // inner carriage return fails it as well.
    for (char byte : line) {
        if (byte < 0x20 || byte > 0x7E)
            return std::nullopt;
    }
    if (!line.startsWith("SSH-2.0-") && !line.startsWith("SSH-1.99-"))
        return std::nullopt;
    return QString::fromLatin1(line);
}

SSHBannerProbe::Outcome SSHBannerProbe::check(const QString& ipv4, std::uint16_t port,
                                              std::int32_t timeoutMilliseconds)
{
    // One deadline covers both the connect and the read loop.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);

    const std::optional<sockaddr_in> address = ipv4SocketAddress(ipv4, port);
    if (!address)
        return Outcome::of(Kind::invalidAddress);

    SocketGuard socket{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (socket.descriptor < 0)
        return Outcome::of(Kind::unavailable);
    const int flags = ::fcntl(socket.descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(socket.descriptor, F_SETFL, flags | O_NONBLOCK) < 0)
        return Outcome::of(Kind::unavailable);
    // A non-blocking connect normally reports EINPROGRESS. Completion is then learned from
    // writability followed by SO_ERROR.
    if (::connect(socket.descriptor, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 &&
        errno != EINPROGRESS)
        return Outcome::of(Kind::unavailable);
    if (!waitFor(socket.descriptor, POLLOUT, pollTime(deadline)))
        return Outcome::of(Kind::unavailable);
    int pending = 0;
    socklen_t length = sizeof pending;
    if (::getsockopt(socket.descriptor, SOL_SOCKET, SO_ERROR, &pending, &length) != 0 || pending != 0)
        return Outcome::of(Kind::unavailable);

    QByteArray received;
    char piece[256];
    for (;;) {
        const int wait = pollTime(deadline);
        // A wait below 1 means the deadline has passed; because pollTime rounds up, this cannot
        // fire early.
        if (wait < 1 || !waitFor(socket.descriptor, POLLIN, wait))
            return Outcome::of(Kind::noSSHBanner);
        ssize_t got;
        do {
            got = ::recv(socket.descriptor, piece, sizeof piece, 0);
        } while (got < 0 && errno == EINTR);
        if (got <= 0)
            return Outcome::of(Kind::noSSHBanner);
        received.append(piece, got);
        // Only the first line is judged; any bytes after its line feed are ignored.
        if (received.contains('\n')) {
            if (const auto line = validatedBanner(received))
                return Outcome::banner(*line);
            return Outcome::of(Kind::noSSHBanner);
        }
        if (received.size() > longestLineBytes)
            return Outcome::of(Kind::noSSHBanner);
    }
}

} // namespace velmo
