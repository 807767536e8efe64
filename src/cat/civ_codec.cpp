/*
 * Builds the set-frequency frame for an address; a frequency that frequencyBytes refuses yields no
 * frame.
 */
#include "cat/civ_codec.h"

namespace velmo::CIVCodec
{

std::optional<CIVFrame> frequencySetFrame(std::uint8_t address, std::int64_t hertz)
{
    auto bytes = frequencyBytes(hertz);
    if (!bytes)
        return std::nullopt;
    return CIVFrame{address, 0xE0, 0x05, std::move(*bytes)};
}

} // namespace velmo::CIVCodec
