/*
 * Turns a typed IPv4 address into one dotted-decimal form and then into binary addresses.
 * canonicalIPv4Text checks the characters, requires four parts and strips leading zeros.
 * validatedIPv4 and ipv4SocketAddress both run it before convertIPv4, so they accept exactly the
 * same texts.
 */
#include "support/ipv4_address.h"

#include <QStringList>
#include <arpa/inet.h>
#include <cstring>

namespace velmo
{

bool hasOnlyIPv4Characters(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    for (char byte : bytes) {
        if ((byte < '0' || byte > '9') && byte != '.')
            return false;
    }
    return true;
}

std::optional<QString> canonicalIPv4Text(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !hasOnlyIPv4Characters(trimmed))
        return std::nullopt;
    QStringList parts = trimmed.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    for (QString& part : parts) {
        // An empty part stays empty so that the conversion refuses it.
        qsizetype zeros = 0;
        // Stopping one short of the part's end keeps the last digit of an all-zero part: "000"
        // becomes "0", and "010" becomes "10".
        while (zeros + 1 < part.size() && part.at(zeros) == QLatin1Char('0'))
            ++zeros;
        part.remove(0, zeros);
    }
    return parts.join(QLatin1Char('.'));
}

int convertIPv4(const QString& text, in_addr& address)
{
    const QByteArray bytes = text.toUtf8(); // NUL-terminated by QByteArray
    return inet_pton(AF_INET, bytes.constData(), &address);
}

std::optional<QString> validatedIPv4(const QString& text)
{
    const std::optional<QString> canonical = canonicalIPv4Text(text);
    if (!canonical)
        return std::nullopt;
    in_addr address{};
    if (convertIPv4(*canonical, address) != 1)
        return std::nullopt;
    return canonical;
}

std::optional<sockaddr_in> ipv4SocketAddress(const QString& text, std::uint16_t port)
{
    const std::optional<QString> canonical = canonicalIPv4Text(text);
    if (!canonical)
        return std::nullopt;
    sockaddr_in socketAddress;
    // Zeroing the whole struct first clears its padding and every field beyond family, port and
    // address.
    std::memset(&socketAddress, 0, sizeof socketAddress);
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(port);
    if (convertIPv4(*canonical, socketAddress.sin_addr) != 1)
        return std::nullopt;
    return socketAddress;
}

} // namespace velmo
