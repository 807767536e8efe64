// Offline check of one pasted identify / set-frequency / read-back sequence.
// Every step must appear exactly once and in order; the first failing step decides.
#pragma once

#include "cat/report/civ_transcript.h"

#include <QString>
#include <cstdint>

namespace velmo
{

struct CIVTuneTraceOutcome {
    enum class Kind {
        differentRadioID,
        differentFrequency,
        matchingReadback,
        invalidTrace,
        multipleReports,
        missingSet,
        ambiguousSet,
        missingIdentityRequest,
        ambiguousIdentityRequest,
        wrongIdentityRequest,
        missingIdentityReply,
        ambiguousIdentityReply,
        invalidIdentityReply,
        wrongSetFrame,
        rejected,
        missingReadRequest,
        ambiguousReadRequest,
        missingReadback,
        ambiguousReadback,
        invalidReadback,
    };

    Kind kind = Kind::invalidTrace;
    // The radio ID for differentRadioID, the read-back hertz for the two frequency cases; 0 otherwise.
    int64_t value = 0;

    QString explanation() const;
    bool operator==(const CIVTuneTraceOutcome&) const = default;
};

struct CIVTuneTraceEvaluator {
    static CIVTuneTraceOutcome evaluate(const CIVTranscriptAnalysis& analysis, uint8_t address,
                                        int64_t targetHz, uint16_t expectedRadioID);
};

} // namespace velmo
