// Offline reading of pasted CAT reports and traces: only the "Sent CI-V:" and
// "Received CI-V:" lines are parsed, each on its own, so one broken line never
// spoils its neighbours.
#pragma once

#include "cat/civ_frame.h"

#include <QString>
#include <vector>

namespace velmo
{

enum class CIVTranscriptDirection { sent, received };

QString rawValue(CIVTranscriptDirection direction);

struct CIVTranscriptEntry {
    int lineNumber = 0;
    CIVTranscriptDirection direction = CIVTranscriptDirection::sent;
    CIVFrame frame;

    QString explanation() const;
    QString displayLine() const;
    bool operator==(const CIVTranscriptEntry&) const = default;
};

struct CIVTranscriptAnalysis {
    std::vector<CIVTranscriptEntry> entries;
    int malformedCount = 0;
    std::vector<int> malformedLineNumbers;
    bool truncated = false;
    bool inputTooLarge = false;
    bool bundleOrMultipleReports = false;

    QString summary() const;
    QString rendered() const;
    bool operator==(const CIVTranscriptAnalysis&) const = default;
};

struct CIVTranscriptInspector {
    static constexpr int maximumUTF8Bytes = 500'000;
    static constexpr int maximumTraceLines = 1'600;
    static constexpr int maximumRecordedMalformedLines = 20;

    static CIVTranscriptAnalysis analyze(const QString& text);
};

} // namespace velmo
