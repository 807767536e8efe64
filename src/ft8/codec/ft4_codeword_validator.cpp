/*
 * Checks FT4 channel bits with the shared CRC-14 and LDPC parity tests. Only when both pass does
 * it remove the scrambling from the 77 message bits, by XOR with the shared scrambling sequence.
 */
#include "ft8/codec/ft4_codeword_validator.h"

#include "ft8/codec/ft8_codeword_text.h"
#include "ft8/protocol/ft8_protocol_tables.h"

namespace velmo
{

const std::string& FT4CodewordValidator::whiteningMask()
{
    return FT8ProtocolTables::shared().ft4ScramblingSequence;
}

std::optional<std::string> FT4CodewordValidator::unmask(std::string_view bits)
{
    if (!isBitText(bits, FT8ProtocolTables::messageBits))
        return std::nullopt;
    const std::string& mask = whiteningMask();
    std::string result(bits.size(), '0');
    // A bit flips where the mask holds '1': e.g. bit '1' under mask '1' gives '0', and bit '0'
    // under mask '1' gives '1'.
    for (size_t k = 0; k < bits.size(); ++k)
        result[k] = bits[k] != mask[k] ? '1' : '0';
    return result;
}

std::optional<FT4CodewordValidation> FT4CodewordValidator::inspect(std::string_view rawChannelBits)
{
    // Both tests run on the still-scrambled bits. Either test returning nothing means the text was
    // not 174 characters of '0'/'1'/'?'.
    const auto crc = FT8CRC14::check(rawChannelBits);
    if (!crc)
        return std::nullopt;
    const auto parity = FT8LDPCParity::check(rawChannelBits);
    if (!parity)
        return std::nullopt;
    FT4CodewordValidation validation{*crc, *parity, std::nullopt};
    if (validation.codewordValidated())
        validation.validatedSourceBits = unmask(rawChannelBits.substr(0, FT8ProtocolTables::messageBits));
    return validation;
}

} // namespace velmo
