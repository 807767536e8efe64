/*
 * Accepts an IPv4 address only when it is written as four plain decimal pieces. parseNumericIPv4
 * screens the characters, the piece count and leading zeros before inet_pton parses the text.
 * ipv4SocketAddress puts that address and the port into a zeroed sockaddr_in.
 */
#include "live/clock/sntp_ipv4_address.h"

#include <QStringList>
#include <arpa/inet.h>
#include <cstring>

namespace velmo
{

std::optional<in_addr> parseNumericIPv4(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // With only digits and dots allowed here, signs, inner spaces and letters are refused before
    // any parser sees them.
    for (const QChar c : trimmed)
        if (c != u'.' && (c < u'0' || c > u'9'))
            return std::nullopt;
    // "1..2.3" still gives four pieces, one of them empty; inet_pton then refuses it.
    const QStringList pieces = trimmed.split(u'.'); // empty pieces count
    if (pieces.size() != 4)
        return std::nullopt;
    // Some parsers read a leading zero as octal; this one never guesses.
    for (const QString& piece : pieces)
        if (piece.size() > 1 && piece.front() == u'0')
            return std::nullopt;
    in_addr address{};
    if (::inet_pton(AF_INET, trimmed.toLatin1().constData(), &address) != 1)
        return std::nullopt;
    return address;
}

std::optional<sockaddr_in> ipv4SocketAddress(const QString& text, std::uint16_t port)
{
    const std::optional<in_addr> address = parseNumericIPv4(text);
    if (!address)
        return std::nullopt;
    sockaddr_in socketAddress;
    // Zeroing first leaves the padding and any platform-specific fields at zero.
    std::memset(&socketAddress, 0, sizeof socketAddress);
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(port);
    socketAddress.sin_addr = *address;
    return socketAddress;
}

} // namespace velmo
