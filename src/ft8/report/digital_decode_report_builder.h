#pragma once

#include "ft8/report/digital_decode_report.h"
#include "ft8/scan/ft4_recording_scan.h"
#include "ft8/scan/ft8_recording_scan.h"

#include <chrono>
#include <string>

namespace velmo
{

// Turns a finished or stopped whole-recording scan into its decode report: the counters and every readable
// message in scan order.
struct DigitalDecodeReportBuilder {
    static DigitalDecodeReport ft8(const FT8RecordingScanResult& result, const std::string& sourceFileName,
                                   const std::string& appVersion,
                                   std::chrono::system_clock::time_point generatedAt);
    static DigitalDecodeReport ft4(const FT4RecordingScanResult& result, const std::string& sourceFileName,
                                   const std::string& appVersion,
                                   std::chrono::system_clock::time_point generatedAt);

    // The name the page offers when saving: "Velmo-FT8-night.json" for night.wav (only the last extension
    // is removed), the WAV's part cut to fit the longest file name.
    static std::string defaultFileName(const std::string& modeWord, const std::string& wavFileName);
};

} // namespace velmo
