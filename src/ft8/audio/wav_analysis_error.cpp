/*
 * Maps each analysis error to the fixed text shown to the operator, and builds the exception whose
 * what() carries that text.
 */
#include "ft8/audio/wav_analysis_error.h"

namespace velmo
{

std::string_view errorDescription(WAVAnalysisError error)
{
    // Every enumerator returns inside the switch, so a new enumerator without a case falls through
    // to the empty text below.
    switch (error) {
    case WAVAnalysisError::tooLarge:
        return "Choose a WAV file no larger than 20 MB.";
    case WAVAnalysisError::notWAV:
        return "The selected file is not a RIFF/WAVE audio file.";
    case WAVAnalysisError::unsupportedFormat:
        return "This WAV format is unsupported. Choose mono or stereo audio, 8\u2013192 kHz, no longer than "
               "10 "
               "minutes.";
    case WAVAnalysisError::empty:
        return "The WAV file contains no audio frames.";
    case WAVAnalysisError::invalidSamples:
        return "The WAV file contains invalid audio samples.";
    case WAVAnalysisError::invalidTime:
        return "Choose a time that leaves enough audio for a frequency snapshot.";
    case WAVAnalysisError::invalidFT8Candidate:
        return "Choose a valid FT8 start time and base tone with 12.64 seconds remaining.";
    case WAVAnalysisError::invalidFT4Candidate:
        return "Choose a valid FT4 start time and base tone with 5.04 seconds remaining.";
    case WAVAnalysisError::invalidFT4SearchSegment:
        return "Choose a segment start that leaves at least 5.04 seconds of FT4 audio.";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; the
    // result is then an empty view.
    return {};
}

// runtime_error takes no string_view, so the description is copied into a std::string first;
// error() returns the code kept alongside it.
WAVAnalysisFailure::WAVAnalysisFailure(WAVAnalysisError error)
    : std::runtime_error(std::string(errorDescription(error))), error_(error)
{
}

} // namespace velmo
