#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmo
{

// The JSON record of one whole-file FT8 or FT4 scan. The application writes reports and never reads one
// back; decode() reads the same keys so a report can be checked or compared.
struct DigitalDecodeReport {
    struct Message {
        double startSeconds = 0;
        double audioFrequencyHz = 0;
        int channelNumber = 1;
        std::string text;
        std::string messageType;
        std::string messageStatus;
        int correctedRawBitChoices = 0;
        double timingOffsetMilliseconds = 0;
        double audioFrequencyOffsetHz = 0;
        std::optional<std::string> unverifiedHashHint; // FT8 only
        std::optional<std::string> recoveryMethod;     // FT8 only

        bool operator==(const Message&) const = default;
    };

    int schemaVersion = 1;
    std::string appVersion;
    std::string mode; // "FT8" or "FT4"
    std::string sourceFileName;
    std::string generatedAtUTC; // e.g. 2026-03-01T12:00:15Z
    bool completed = false;
    int checkedSections = 0;
    int totalSections = 0;
    int timingCandidateCount = 0;
    int readFailureCount = 0;
    std::vector<Message> messages;

    bool operator==(const DigitalDecodeReport&) const = default;

    // Pretty-printed JSON with sorted keys, "/" written "\/", the two optional message keys only when
    // present. Throws DigitalDecodeReportFailure for a real that is not finite.
    std::vector<std::uint8_t> encodedData() const;

    // Every key required except the two optional message keys; unknown keys are ignored. Throws
    // DigitalDecodeReportFailure for anything else.
    static DigitalDecodeReport decode(std::string_view json);

    // The moment in UTC to whole seconds (the fraction is dropped), ending in "Z".
    static std::string timestampText(std::chrono::system_clock::time_point moment);
};

// Why a report could not be encoded or decoded; what() is the operator's text.
class DigitalDecodeReportFailure : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

} // namespace velmo
