/*
 * Builds the real decoding engine from two calls: one hands the waterfall request to the WAV
 * signal analyzer, the other picks the FT8 or FT4 recording scan by mode and runs it to the end
 * with no progress reports. A scan's readable messages come back as decoded messages, and a
 * failure becomes an exception.
 */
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
    // An engine error code takes precedence over the description; only a failure without one
    // becomes a plain runtime_error.
    if (failure.error)
        throw WAVAnalysisFailure(*failure.error);
    throw std::runtime_error(failure.description);
}

// One never-cancelled scan of the mode's engine that reports no progress.
template <typename RecordingScan, typename Cancellation>
std::vector<LiveDigitalDecodedMessage> scanned(const std::filesystem::path& file,
                                               std::optional<StartRange> range)
{
    const Cancellation neverCancelled;
    // The empty lambda discards every (int, int) progress report.
    const auto result = RecordingScan::scan(file, neverCancelled, range, [](int, int) {});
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
            // Every mode other than ft8 goes to the FT4 scan.
            return mode == DigitalSlotMode::ft8 ? scanned<FT8RecordingScan, FT8ScanCancellation>(file, range)
                                                : scanned<FT4RecordingScan, FT4ScanCancellation>(file, range);
        },
    };
}

} // namespace velmo
