/*
 * Turns the exception being handled into a RecordingScanFailure by rethrowing it; only
 * WAVAnalysisFailure supplies an error code.
 */
#include "ft8/scan/recording_scan_failure.h"

namespace velmo
{

RecordingScanFailure RecordingScanFailure::current()
{
    try {
        throw;
    } catch (const WAVAnalysisFailure& failure) {
        return {failure.error(), failure.what()};
    } catch (const std::exception& failure) {
        return {std::nullopt, failure.what()};
    }
}

} // namespace velmo
