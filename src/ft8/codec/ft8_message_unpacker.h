#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmo
{

enum class FT8MessageUnpackStatus {
    freeText,
    standard,
    rtty,
    nonstandard,
    nonstandardUnresolvedHash,
    telemetry,
    unsupportedType,
    unsupportedFields,
    invalidPayload,
};

// The code a decode report writes for the status, e.g. "free-text".
std::string_view reportCode(FT8MessageUnpackStatus status);

struct FT8MessageUnpackResult {
    FT8MessageUnpackStatus status;
    int i3;
    std::optional<int> n3;           // present exactly when i3 is 0
    std::optional<std::string> text; // absent for the three failure statuses

    // "1", "4", ... or "0." followed by n3.
    std::string typeLabel() const;
    bool operator==(const FT8MessageUnpackResult&) const = default;
};

struct FT8MessageUnpacker {
    // Nothing unless the codeword is 174 characters "0"/"1" passing both the CRC and the parity check.
    static std::optional<FT8MessageUnpackResult> unpack(std::string_view validatedCodeword);
    // Nothing unless the text is 77 characters "0"/"1"; otherwise a result, failures being statuses.
    static std::optional<FT8MessageUnpackResult> unpackValidatedPayload(std::string_view payload);
};

struct FT4MessageUnpacker {
    // Validates the channel bits, removes the scrambling and unpacks as FT8 does.
    static std::optional<FT8MessageUnpackResult> unpack(std::string_view rawChannelBits);
};

} // namespace velmo
