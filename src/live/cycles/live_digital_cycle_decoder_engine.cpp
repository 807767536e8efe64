#include "live/cycles/live_digital_cycle_decoder_engine.h"

#include "digital/decoded_messages.h"

#include "ft8/audio/wav_signal_analyzer.h"
#include "ft8/scan/ft4_recording_scan.h"
#include "ft8/scan/ft8_recording_scan.h"

#include <stdexcept>

namespace velmo
{

namespace
{

// A slot file is one section, so a section that failed is the whole scan failing.
[[noreturn]] void throwFailure(const RecordingScanFailure& failure)
{
    if (failure.error)
        throw WAVAnalysisFailure(*failure.error);
    throw std::runtime_error(failure.description);
}

std::vector<LiveDigitalDecodedMessage> scanFT8(const std::filesystem::path& file,
                                               std::optional<StartRange> range)
{
    const FT8ScanCancellation neverCancelled;
    const FT8RecordingScanResult result =
        FT8RecordingScan::scan(file, neverCancelled, range, [](int, int) {});
    if (result.failure)
        throwFailure(*result.failure);
    return decodedMessages(result.readableMessages());
}

std::vector<LiveDigitalDecodedMessage> scanFT4(const std::filesystem::path& file,
                                               std::optional<StartRange> range)
{
    const FT4ScanCancellation neverCancelled;
    const FT4RecordingScanResult result =
        FT4RecordingScan::scan(file, neverCancelled, range, [](int, int) {});
    if (result.failure)
        throwFailure(*result.failure);
    return decodedMessages(result.readableMessages());
}

} // namespace

LiveCycleDecodingEngine LiveCycleDecodingEngine::real()
{
    return {
        [](const std::filesystem::path& file, double startSeconds, double durationSeconds) {
            return WAVSignalAnalyzer::waterfall(file, startSeconds, durationSeconds);
        },
        [](DigitalSlotMode mode, const std::filesystem::path& file, std::optional<StartRange> range) {
            return mode == DigitalSlotMode::ft8 ? scanFT8(file, range) : scanFT4(file, range);
        },
    };
}

} // namespace velmo
