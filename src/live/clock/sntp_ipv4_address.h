// The numeric IPv4 address texts that the clock check (and the SSH greeting check) accept.
#pragma once

#include <QString>
#include <cstdint>
#include <netinet/in.h>
#include <optional>

namespace velmo
{

// The text with white space and line breaks trimmed from both ends, when it is non-empty, holds only digits
// and dots, splits into exactly four dotted pieces and passes the system's IPv4 parser. A piece with a
// leading zero ("010") is refused on every platform rather than read as octal or decimal.
std::optional<in_addr> parseNumericIPv4(const QString& text);

// The socket address of a text accepted above, with the port in network byte order.
std::optional<sockaddr_in> ipv4SocketAddress(const QString& text, std::uint16_t port);

} // namespace velmo
