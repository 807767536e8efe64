/*
 * Tests the IPv4 helpers one at a time: the character filter, the validator that returns canonical
 * decimal text, and the conversion that passes on inet_pton's result.
 */
#include "maintenance/network/ipv4_address.h"

#include <gtest/gtest.h>
#include <netinet/in.h>

namespace velmo
{
namespace
{

TEST(IPv4AddressTest, CharacterCheckAllowsOnlyDigitsAndDots)
{
    // The filter only checks characters, so an empty string passes; validatedIPv4 does the shape
    // check.
    EXPECT_TRUE(hasOnlyIPv4Characters(QString()));
    EXPECT_TRUE(hasOnlyIPv4Characters(QStringLiteral("192.168.1.20")));
    EXPECT_FALSE(hasOnlyIPv4Characters(QStringLiteral("192.168.1.x")));
    // The filter refuses the trailing space, while validatedIPv4 trims surrounding whitespace
    // first.
    EXPECT_FALSE(hasOnlyIPv4Characters(QStringLiteral("1.2.3.4 ")));
    // A full-width digit is not an ASCII digit.
    EXPECT_FALSE(hasOnlyIPv4Characters(QStringLiteral("1.2.3.\uFF14")));
}

// Leading zeros are read as decimal and dropped, so 0255 gives 255, while 0256 is refused as more
// than 255.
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
        if (c.expected == nullptr)
            EXPECT_FALSE(result.has_value()) << c.typed;
        else
            EXPECT_EQ(result.value_or(QStringLiteral("<refused>")), QString::fromUtf8(c.expected)) << c.typed;
    }
}

TEST(IPv4AddressTest, ConversionReportsInetPtonResult)
{
    in_addr address{};
    // 1 is inet_pton's success value, and ntohl turns the stored network order into host order,
    // 0x7F000001 for 127.0.0.1.
    EXPECT_EQ(convertIPv4(QStringLiteral("127.0.0.1"), address), 1);
    EXPECT_EQ(ntohl(address.s_addr), 0x7F000001u);
    // 0 means the text did not parse; the address is not checked afterwards.
    EXPECT_EQ(convertIPv4(QStringLiteral("127.0.0"), address), 0);
}

} // namespace
} // namespace velmo
