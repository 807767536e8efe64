// What the live cycle decoder takes from the decoding engine, behind one seam so tests can script scans.
#pragma once

#include "digital/decoded_cycle.h"
#include "ft8/audio/wav_waterfall_analyzer.h"
#include "ft8/protocol/digital_mode_protocol.h"
#include "ft8/sync/ft8_sync_search.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace velmo
{

struct LiveCycleDecodingEngine {
    // The waterfall of a WAV file section; nothing when the section gives none. Throws the engine's errors.
    std::function<std::optional<WAVWaterfall>(const std::filesystem::path& file, double startSeconds,
                                              double durationSeconds)>
        waterfall;
    // The readable messages of one whole-recording scan of the file, in the engine's order
    // (`decodedMessages`: times in seconds into the file), with starts limited to the range when one is
    // given. Throws the engine's errors, also a section that failed.
    std::function<std::vector<LiveDigitalDecodedMessage>(DigitalSlotMode mode,
                                                         const std::filesystem::path& file,
                                                         std::optional<StartRange> candidateStartRange)>
        scan;

    // The decoding engine itself: never-cancelled scans that report no progress.
    static LiveCycleDecodingEngine real();
};

} // namespace velmo
