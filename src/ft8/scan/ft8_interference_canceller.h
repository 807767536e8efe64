#pragma once

#include "ft8/batch/ft8_validated_candidate.h"
#include "ft8/protocol/digital_mode_protocol.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace velmo
{

// Removes one decoded FT8 signal from audio: its 79 tones are rebuilt from the validated codeword and
// each symbol's tone is fitted in amplitude and phase by least squares and subtracted.
struct FT8InterferenceCanceller {
    // A 12,000-Hz 16-bit mono WAV file of the segment (at most 15 s) on the strong signal's channel with
    // that signal subtracted; nothing when the file, channel, start or signal cannot be used. Throws only
    // when reading the audio fails.
    static std::optional<std::vector<std::uint8_t>> residualWAV(const std::filesystem::path& url,
                                                                double segmentStartingAt,
                                                                const FT8ValidatedCandidate& strong);

    // A copy of the samples with the signal removed; nothing for unusable input. startSeconds counts from
    // the first sample.
    static std::optional<std::vector<float>> subtract(std::span<const float> samples, int sampleRate,
                                                      double startSeconds, double baseFrequencyHz,
                                                      std::string_view validatedCodeword);

    // The 79 channel tones (0..7) a codeword is sent with; nothing unless 174 characters "0"/"1".
    static std::optional<std::array<int, ft8Protocol.symbolCount>> tones(std::string_view codeword);
};

} // namespace velmo
