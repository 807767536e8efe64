#pragma once

#include "ft8/codec/ft8_crc14.h"
#include "ft8/codec/ft8_ldpc_parity.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmo
{

struct FT4CodewordValidation {
    FT8CRCCheck crc;
    FT8ParityCheck parity;
    // The 77 message bits with the scrambling removed; present exactly when both tests passed.
    std::optional<std::string> validatedSourceBits;

    bool codewordValidated() const
    {
        return crc.status == FT8CRCStatus::passed && parity.status == FT8ParityStatus::passed;
    }
};

// FT4 scrambles its 77 message bits before the CRC and parity are formed, so the channel bits are checked
// as received and unscrambled only afterwards.
struct FT4CodewordValidator {
    static const std::string& whiteningMask();
    // Its own inverse. Nothing unless the text is exactly 77 characters "0"/"1".
    static std::optional<std::string> unmask(std::string_view bits);
    // Nothing when either test refuses the text.
    static std::optional<FT4CodewordValidation> inspect(std::string_view rawChannelBits);
};

} // namespace velmo
