#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace velmo
{

// File-level failures of the WAV entries; the description is shown to the operator as it stands.
enum class WAVAnalysisError {
    tooLarge,
    notWAV,
    unsupportedFormat,
    empty,
    invalidSamples,
    invalidTime,
    invalidFT8Candidate,
    invalidFT4Candidate,
    invalidFT4SearchSegment,
};

std::string_view errorDescription(WAVAnalysisError error);

// Thrown by the WAV entries for their own refusals; what() is the user-facing description.
class WAVAnalysisFailure : public std::runtime_error
{
  public:
    explicit WAVAnalysisFailure(WAVAnalysisError error);
    WAVAnalysisError error() const noexcept { return error_; }

  private:
    WAVAnalysisError error_;
};

// Thrown when the audio reader itself cannot open or read a file; what() is the reader's own text.
class WAVReaderFailure : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

} // namespace velmo
