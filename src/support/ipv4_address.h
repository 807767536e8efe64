// The one rule for a typed numeric IPv4 address, shared by the clock check and the SSH greeting check.
#pragma once

#include <QString>
#include <cstdint>
#include <netinet/in.h>
#include <optional>

namespace velmo
{

// The time the SSH greeting check and the SNTP clock check wait by default, in milliseconds.
inline constexpr std::int32_t defaultProbeTimeoutMilliseconds = 3000;

// True when every UTF-8 byte of `text` is an ASCII digit or "."; an empty text passes (callers test
// emptiness first).
bool hasOnlyIPv4Characters(const QString& text);

// The typed address as four dot-separated decimal parts with every leading zero dropped ("010.0.0.01" is
// "10.0.0.1"), or nothing when the trimmed text is empty, holds any other character or does not have
// exactly four parts. Other programs (ssh, inet_aton) read a leading zero as octal, so every use of a
// typed address goes through this form to make them all reach the same host. Values above 255 are left for
// the conversion below to refuse.
std::optional<QString> canonicalIPv4Text(const QString& text);

// Parses `text` with Linux's inet_pton for AF_INET into `address`; returns inet_pton's result
// (1 on success).
int convertIPv4(const QString& text, in_addr& address);

// canonicalIPv4Text followed by a successful conversion: the address every tool should use, or nothing
// when the text is not a numeric IPv4 address.
std::optional<QString> validatedIPv4(const QString& text);

// The socket address of a text that validatedIPv4 accepts, with the port in network byte order.
std::optional<sockaddr_in> ipv4SocketAddress(const QString& text, std::uint16_t port);

} // namespace velmo
