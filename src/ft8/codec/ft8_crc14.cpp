/*
 * Computes the CRC-14 of the 77 FT8 message bits with a bit-serial shift register. The check
 * compares it with the 14 checksum bits that follow them in a codeword.
 */
#include "ft8/codec/ft8_crc14.h"

#include "ft8/codec/ft8_codeword_text.h"

namespace velmo
{
namespace
{

constexpr int extendedMessageBits = 82;

void feed(std::uint32_t& reg, std::uint32_t bit)
{
    // Bit 13 is the register's top bit before the shift. When it was set, the bit shifted out is
    // reduced by the polynomial.
    const std::uint32_t top = (reg >> 13) & 1;
    reg = (reg << 1) | bit;
    if (top)
        reg ^= FT8CRC14::polynomial; // also clears the overflow into bit 14
}

std::uint16_t crcOfBits(std::string_view message)
{
    std::uint32_t reg = 0;
    for (char c : message)
        feed(reg, c == '1' ? 1 : 0);
    // 5 zeros extend the message to 82 bits, 14 more flush the register.
    for (int i = 0; i < extendedMessageBits - FT8CRC14::messageBits + FT8CRC14::checksumBits; ++i)
        feed(reg, 0);
    return static_cast<std::uint16_t>(reg & 0x3FFF);
}

} // namespace

std::optional<std::uint16_t> FT8CRC14::calculate(std::string_view message)
{
    if (!isBitText(message, messageBits))
        return std::nullopt;
    return crcOfBits(message);
}

std::optional<FT8CRCCheck> FT8CRC14::check(std::string_view rawCodeword)
{
    if (!isCodewordText(rawCodeword, codewordBits))
        return std::nullopt;
    const std::string_view information = rawCodeword.substr(0, messageBits + checksumBits);
    // Only bits 0-90 matter here. A '?' among them gives unavailable with no values, while a '?'
    // in the parity part is ignored.
    if (information.find('?') != std::string_view::npos)
        return FT8CRCCheck{FT8CRCStatus::unavailable, std::nullopt, std::nullopt};
    const std::uint16_t calculated = crcOfBits(information.substr(0, messageBits));
    std::uint16_t received = 0;
    // Bits 77-90 are read most significant first, e.g. '00000000000101' gives 5.
    for (char c : information.substr(messageBits))
        received = static_cast<std::uint16_t>((received << 1) | (c == '1' ? 1 : 0));
    return FT8CRCCheck{calculated == received ? FT8CRCStatus::passed : FT8CRCStatus::failed, calculated,
                       received};
}

} // namespace velmo
