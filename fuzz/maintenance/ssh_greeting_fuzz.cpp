// The bytes an SSH server sends first, judged as a greeting; the same bytes as a typed address, read by
// the one address rule.
#include "fuzz_check.h"
#include "maintenance/network/ssh_banner_probe.h"
#include "support/ipv4_address.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = velmo::fuzz::bytes(data, size);

    // A banner is accepted only when a line feed lies at index 1 to 255. For "SSH-2.0-x\r\n" the
    // line feed is at 10, the trailing CR is dropped, and the banner "SSH-2.0-x" has 9 characters.
    if (const std::optional<QString> banner = velmo::SSHBannerProbe::validatedBanner(bytes)) {
        const qsizetype lineFeed = bytes.indexOf('\n');
        VELMO_FUZZ_CHECK(lineFeed > 0 && lineFeed <= 255);
        QByteArray line = bytes.left(lineFeed);
        if (line.endsWith('\r'))
            line.chop(1);
        // The minimum of 8 is the length of the "SSH-2.0-" prefix.
        VELMO_FUZZ_CHECK(banner->toLatin1() == line && banner->size() >= 8);
        VELMO_FUZZ_CHECK(banner->startsWith(QStringLiteral("SSH-2.0-")) ||
                         banner->startsWith(QStringLiteral("SSH-1.99-")));
        // Printable ASCII only, so comparing through toLatin1 loses nothing.
        for (const QChar c : *banner)
            VELMO_FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() <= 0x7E);
    }

    const QString typed = QString::fromUtf8(bytes);
    const std::optional<QString> canonical = velmo::validatedIPv4(typed);
    const std::optional<sockaddr_in> address =
        velmo::ipv4SocketAddress(typed, velmo::SSHBannerProbe::sshPort);
    // Both readers of the typed text must accept and refuse the same inputs.
    VELMO_FUZZ_CHECK(canonical.has_value() == address.has_value());
    if (!canonical)
        return 0;
    VELMO_FUZZ_CHECK(velmo::hasOnlyIPv4Characters(*canonical));
    const QStringList parts = canonical->split(u'.');
    VELMO_FUZZ_CHECK(parts.size() == 4);
    // No part is empty and none has a leading zero: "0" passes, "010" does not.
    for (const QString& part : parts)
        VELMO_FUZZ_CHECK(!part.isEmpty() && (part.size() == 1 || part.front() != u'0'));
    // What reaches the socket is what the canonical text says to every other program.
    in_addr parsed{};
    // inet_pton returns 1 only when it parses the text.
    VELMO_FUZZ_CHECK(::inet_pton(AF_INET, canonical->toLatin1().constData(), &parsed) == 1);
    VELMO_FUZZ_CHECK(parsed.s_addr == address->sin_addr.s_addr);
    VELMO_FUZZ_CHECK(ntohs(address->sin_port) == 22);
    // The canonical text is a fixed point of canonicalIPv4Text.
    VELMO_FUZZ_CHECK(velmo::canonicalIPv4Text(*canonical) == canonical);
    return 0;
}
