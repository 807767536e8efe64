#pragma once

#include "ft8/audio/wav_analysis_error.h"

#include <exception>
#include <optional>
#include <string>

namespace velmo
{

// The error that ended a scan part-way; the sections finished before it stay in the result.
struct RecordingScanFailure {
    std::optional<WAVAnalysisError> error; // the engine's own refusal, when it was one
    std::string description;               // the operator's text

    bool operator==(const RecordingScanFailure&) const = default;

    // The failure of the exception being handled; call only inside a catch block.
    static RecordingScanFailure current();
};

} // namespace velmo
