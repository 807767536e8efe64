// One complete receive slot cut from the live audio stream.
#pragma once

#include "ft8/protocol/digital_mode_protocol.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velmo
{

// Samples are 16-bit signed little-endian mono, 2 bytes each.
using PCM16Bytes = std::vector<std::uint8_t>;

struct LiveDigitalCapturedCycle {
    DigitalSlotMode mode = DigitalSlotMode::ft8;
    // The slot's UTC start boundary in seconds since 1970: slot number x periodSeconds.
    double startedAt = 0;
    std::uint32_t sampleRate = 0;
    // sampleRate x periodSeconds samples (rounded); sample k belongs to startedAt + k / sampleRate; holes are
    // zero.
    PCM16Bytes pcm16Samples;
    // The last 2 s of the directly preceding accepted slot of the same run.
    std::optional<PCM16Bytes> precedingPCM16Samples;
    // The first 2 s of the directly following slot; absent in a cycle's first delivery.
    std::optional<PCM16Bytes> followingPCM16Samples;

    bool operator==(const LiveDigitalCapturedCycle&) const = default;
};

} // namespace velmo
