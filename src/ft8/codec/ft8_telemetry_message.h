#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmo
{

// Telemetry (i3 = 0, n3 = 5).
struct FT8TelemetryMessage {
    // 18 upper-case hexadecimal digits of bits 0 to 70 followed by one 0 bit: the digits show the bit
    // string, not the value of the 71-bit number.
    static std::optional<std::string> hexadecimal(std::string_view payload);
};

} // namespace velmo
