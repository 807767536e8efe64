// A UDP time server on 127.0.0.1 that answers each request with whatever its script makes of it.
#pragma once

#include "live/clock/sntp_clock_probe.h"

#include <arpa/inet.h>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velmo::test
{

using Bytes = std::vector<std::uint8_t>;

// An NTP timestamp as one 64-bit fixed-point number, so the script can add to it in any era.
inline std::uint64_t ntpStamp(const Bytes& packet, std::size_t position)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i)
        value = (value << 8) | packet[position + i];
    return value;
}

inline void putNTPStamp(Bytes& packet, std::size_t position, std::uint64_t value)
{
    for (std::size_t i = 0; i < 8; ++i)
        packet[position + i] = static_cast<std::uint8_t>(value >> (56 - 8 * i));
}

inline std::uint64_t ntpInterval(double seconds)
{
    return static_cast<std::uint64_t>(std::llround(seconds * 4294967296.0));
}

// A well-formed server reply (LI 0, version 4, mode 4, stratum 2) to the request, from a server whose clock
// is `aheadSeconds` in front of the client's and which holds the request for `holdSeconds`.
inline Bytes serverReply(const Bytes& request, double aheadSeconds = 0.25, double holdSeconds = 0.0)
{
    Bytes reply(48, 0);
    reply[0] = 0x24;
    reply[1] = 2;
    const std::uint64_t clientSent = ntpStamp(request, 40);
    putNTPStamp(reply, 24, clientSent);
    putNTPStamp(reply, 32, clientSent + ntpInterval(aheadSeconds));
    putNTPStamp(reply, 40, clientSent + ntpInterval(aheadSeconds + holdSeconds));
    return reply;
}

class ScriptedUDPPeer
{
  public:
    // The script gets each request and returns the reply to send, or nothing to stay silent.
    using Script = std::function<std::optional<Bytes>(const Bytes& request)>;
    // Or the datagrams to send, in order.
    using Datagrams = std::function<std::vector<Bytes>(const Bytes& request)>;

    explicit ScriptedUDPPeer(Script script)
        : ScriptedUDPPeer(Datagrams([script = std::move(script)](const Bytes& request) {
              std::optional<Bytes> reply = script(request);
              return reply ? std::vector<Bytes>{std::move(*reply)} : std::vector<Bytes>{};
          }))
    {
    }
    explicit ScriptedUDPPeer(Datagrams script) : script_(std::move(script))
    {
        descriptor_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedUDPPeer()
    {
        stopping_ = true;
        thread_.join();
        ::close(descriptor_);
    }
    ScriptedUDPPeer(const ScriptedUDPPeer&) = delete;
    ScriptedUDPPeer& operator=(const ScriptedUDPPeer&) = delete;

    std::uint16_t port() const { return port_; }
    int requestsSeen() const { return requests_; }

  private:
    void serve()
    {
        while (!stopping_) {
            pollfd entry{descriptor_, POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0)
                continue;
            Bytes request(1024);
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = ::recvfrom(descriptor_, request.data(), request.size(), 0,
                                         reinterpret_cast<sockaddr*>(&from), &length);
            if (n < 0)
                continue;
            request.resize(static_cast<std::size_t>(n));
            ++requests_;
            for (const Bytes& reply : script_(request))
                ::sendto(descriptor_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from),
                         length);
        }
    }

    Datagrams script_;
    int descriptor_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_ = false;
    std::atomic<int> requests_ = 0;
    std::thread thread_;
};

} // namespace velmo::test
