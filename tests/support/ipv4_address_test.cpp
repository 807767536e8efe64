/*
 * Tests the IPv4 helpers on typed text: a filter that admits only ASCII digits and dots, a
 * validator that returns the address in plain dotted decimal, a converter that returns inet_pton's
 * result code, and a builder of sockaddr_in with a port. Table-driven cases put each input through
 * the function and print the typed text when a check fails.
 */
#include "support/ipv4_address.h"

#include <arpa/inet.h>
#include <cstdint>
#include <gtest/gtest.h>
#include <netinet/in.h>

namespace velmo
{
namespace
{

TEST(IPv4AddressTest, CharacterCheckAllowsOnlyDigitsAndDots)
{
    // An empty string passes the filter; emptiness is refused later, by validation.
    EXPECT_TRUE(hasOnlyIPv4Characters(QString()));
    EXPECT_TRUE(hasOnlyIPv4Characters(QStringLiteral("192.168.1.20")));
    EXPECT_FALSE(hasOnlyIPv4Characters(QStringLiteral("192.168.1.x")));
    // The filter alone does not trim, although the validator accepts surrounding whitespace.
    EXPECT_FALSE(hasOnlyIPv4Characters(QStringLiteral("1.2.3.4 ")));
    // A full-width digit is not an ASCII digit.
    EXPECT_FALSE(hasOnlyIPv4Characters(QStringLiteral("1.2.3.\uFF14")));
}

// Leading zeros are dropped, so 0255 becomes 255, while 0256 still reads as 256 and is refused.
TEST(IPv4AddressTest, ValidatedAddressesAreCanonicalDecimal)
{
    const struct {
        const char* typed;
        const char* expected; // nullptr: refused
    } cases[] = {
        {"192.168.1.20", "192.168.1.20"},
        {"  10.0.0.1\r\n", "10.0.0.1"},
        {"010.0.0.1", "10.0.0.1"},
        {"0.00.000.0255", "0.0.0.255"},
        {"1.2.3", nullptr},
        {"1.2.3.4.5", nullptr},
        {"256.1.1.1", nullptr},
        {"1..2.3", nullptr},
        {"   ", nullptr},
        {"a.b.c.d", nullptr},
        {"0256.1.1.1", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<QString> result = validatedIPv4(QString::fromUtf8(c.typed));
        // A refused result compares as "<refused>", so a failure prints a value instead of
        // throwing.
        if (c.expected == nullptr)
            EXPECT_FALSE(result.has_value()) << c.typed;
        else
            EXPECT_EQ(result.value_or(QStringLiteral("<refused>")), QString::fromUtf8(c.expected)) << c.typed;
    }
}

TEST(IPv4AddressTest, ConversionReportsInetPtonResult)
{
    in_addr address{};
    EXPECT_EQ(convertIPv4(QStringLiteral("127.0.0.1"), address), 1);
    // Octets 127, 0, 0, 1 give 0x7F000001 in host order.
    EXPECT_EQ(ntohl(address.s_addr), 0x7F000001u);
    // Three parts are malformed, which inet_pton reports as 0.
    EXPECT_EQ(convertIPv4(QStringLiteral("127.0.0"), address), 0);
}

TEST(IPv4AddressTest, SocketAddressesHoldTheDecimalReadingAndThePort)
{
    const struct {
        const char* typed;
        std::uint32_t expected; // host order; 0 with `refused`
        bool refused = false;
    } cases[] = {
        {" 192.0.2.10\n", 0xC000020Au},
        {"0.0.0.0", 0u},
        {"255.255.255.255", 0xFFFFFFFFu},
        // A leading zero is decimal, never octal: 010 is ten, not eight.
        {"010.0.0.1", 0x0A000001u},
        {"192.0.2.01", 0xC0000201u},
        {"00.1.2.3", 0x00010203u},
        {"", 0, true},
        {"  \n", 0, true},
        {"1..2.3", 0, true},
        {"192.0.2", 0, true},
        {"192.0.2.1.5", 0, true},
        {"192.0.2.1a", 0, true},
        {"192.0.2.256", 0, true},
        {"192.0.2.-1", 0, true},
        {"192.0.2.1/24", 0, true},
        {"::1", 0, true},
        {"192. 0.2.1", 0, true},
        {"0x7f.0.0.1", 0, true},
    };
    for (const auto& c : cases) {
        // Port 123 is stored in network order, so the checks below undo that with ntohs and ntohl.
        const std::optional<sockaddr_in> address = ipv4SocketAddress(QString::fromUtf8(c.typed), 123);
        if (c.refused) {
            EXPECT_FALSE(address.has_value()) << '"' << c.typed << '"';
            continue;
        }
        ASSERT_TRUE(address.has_value()) << '"' << c.typed << '"';
        EXPECT_EQ(address->sin_family, AF_INET) << c.typed;
        EXPECT_EQ(ntohs(address->sin_port), 123) << c.typed;
        EXPECT_EQ(ntohl(address->sin_addr.s_addr), c.expected) << c.typed;
    }
}

} // namespace
} // namespace velmo
