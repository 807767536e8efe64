/*
 * Copies a finished or stopped FT8 or FT4 scan into a DigitalDecodeReport. A shared header fills
 * the version, mode, file name and timestamp. Each mode's function then copies the scan counters
 * and appends one Message per readable candidate that has text, in the order readableMessages
 * returns them. FT8 fills the two optional keys from the hash match and the recovery code. FT4
 * leaves those keys empty and adds a timing offset.
 */
#include "ft8/report/digital_decode_report_builder.h"
#include "support/file_names.h"

#include <filesystem>

namespace velmo
{

namespace
{

// Fills only the fields every report starts with; the scan counters and messages stay at their
// defaults for the caller to fill.
DigitalDecodeReport header(const std::string& mode, const std::string& sourceFileName,
                           const std::string& appVersion, std::chrono::system_clock::time_point generatedAt)
{
    DigitalDecodeReport report;
    report.schemaVersion = 1;
    report.appVersion = appVersion;
    report.mode = mode;
    report.sourceFileName = sourceFileName;
    report.generatedAtUTC = DigitalDecodeReport::timestampText(generatedAt);
    return report;
}

// Builds the text for the optional unverifiedHashHint key. No match gives std::nullopt, so the
// encoder leaves the key out.
std::optional<std::string> hashHint(const FT8HashMatch& match)
{
    switch (match.kind) {
    case FT8HashMatch::Kind::possible:
        return "possible only; unverified: " + match.call;
    case FT8HashMatch::Kind::collision:
        return "collision; unresolved";
    case FT8HashMatch::Kind::none:
        break;
    }
    return std::nullopt;
}

} // namespace

DigitalDecodeReport DigitalDecodeReportBuilder::ft8(const FT8RecordingScanResult& result,
                                                    const std::string& sourceFileName,
                                                    const std::string& appVersion,
                                                    std::chrono::system_clock::time_point generatedAt)
{
    DigitalDecodeReport report = header("FT8", sourceFileName, appVersion, generatedAt);
    report.completed = result.completed;
    // checkedSections is the number of segments the result holds, set beside the planned
    // totalSegments.
    report.checkedSections = static_cast<int>(result.segments.size());
    report.totalSections = result.totalSegments;
    report.timingCandidateCount = result.timingCandidateCount();
    report.readFailureCount = result.readFailureCount();
    for (const FT8ValidatedCandidate& c : result.readableMessages()) {
        // A candidate without decoded text is skipped, so there can be fewer messages than
        // readable candidates.
        if (!c.message.text)
            continue;
        // The braces follow Message's field order. FT8 has no timing offset to report, so
        // timingOffsetMilliseconds is 0.
        report.messages.push_back({c.sync.startSeconds, c.sync.baseFrequencyHz, c.sync.channelNumber,
                                   *c.message.text, c.message.typeLabel(),
                                   std::string(reportCode(c.message.status)), c.decode.changedKnownBitCount,
                                   0, c.frequencyOffsetHz, hashHint(c.hashMatch), c.recoveryCode()});
    }
    return report;
}

DigitalDecodeReport DigitalDecodeReportBuilder::ft4(const FT4RecordingScanResult& result,
                                                    const std::string& sourceFileName,
                                                    const std::string& appVersion,
                                                    std::chrono::system_clock::time_point generatedAt)
{
    DigitalDecodeReport report = header("FT4", sourceFileName, appVersion, generatedAt);
    report.completed = result.completed;
    report.checkedSections = static_cast<int>(result.segments.size());
    report.totalSections = result.totalSegments;
    report.timingCandidateCount = result.timingCandidateCount();
    report.readFailureCount = result.readFailureCount();
    for (const FT4ValidatedCandidate& c : result.readableMessages()) {
        const auto& message = c.message();
        if (!message || !message->text)
            continue;
        // FT4 counts corrected bits only when the inspection made a correction; otherwise the
        // count is 0.
        const int corrected = c.inspection.correction ? c.inspection.correction->changedKnownBitCount : 0;
        // The timing offset is turned from seconds into milliseconds, so 0.0125 s becomes 12.5.
        // The FT8-only keys stay empty.
        report.messages.push_back(
            {c.sync.startSeconds, c.sync.baseFrequencyHz, c.sync.channelNumber, *message->text,
             message->typeLabel(), std::string(reportCode(message->status)), corrected,
             c.timingOffsetSeconds * 1000, c.frequencyOffsetHz, std::nullopt, std::nullopt});
    }
    return report;
}

std::string DigitalDecodeReportBuilder::defaultFileName(const std::string& modeWord,
                                                        const std::string& wavFileName)
{
    // A long WAV name is cut, not the prefix or the extension, so the file system takes the name.
    return fittedFileName("Velmo-" + modeWord + "-" + std::filesystem::path(wavFileName).stem().string() +
                          ".json");
}

} // namespace velmo
