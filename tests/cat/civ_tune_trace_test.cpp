/*
 * Checks how an offline CI-V trace of one tune attempt is judged. Each case joins sent and
 * received frame lines into one text, and the transcript inspector parses that text. The evaluator
 * then compares the parsed frames against radio address 0x88, a target of 14074000 Hz and an
 * expected radio ID of 0x0090. The table pins the order required of identity request, identity
 * reply, set frame, optional OK reply, read request and read-back, and which outcome wins when
 * several faults are present. A second test pins the explanation texts and the values they carry.
 */
#include "cat/report/civ_tune_trace.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using Kind = CIVTuneTraceOutcome::Kind;

// Requests go to 0x88 from E0, and replies come back from 0x88 to E0. kSet and kReadback carry the
// same data bytes, so a trace holding both ends in matchingReadback at 14074000 Hz.
const QString kIdRequest = "Sent CI-V: FE FE 88 E0 1D 19 FD";
const QString kIdReply = "Received CI-V: FE FE E0 88 1D 19 00 90 FD";
const QString kSet = "Sent CI-V: FE FE 88 E0 05 00 40 07 14 00 FD";
const QString kOk = "Received CI-V: FE FE E0 88 FB FD";
// Negative reply: the NG case shows it turns the outcome to rejected even when a matching
// read-back came before it.
const QString kNg = "Received CI-V: FE FE E0 88 FA FD";
const QString kRead = "Sent CI-V: FE FE 88 E0 03 FD";
const QString kReadback = "Received CI-V: FE FE E0 88 03 00 40 07 14 00 FD";

// Only the trace varies between cases; address, target frequency and expected ID stay the same for
// every row.
CIVTuneTraceOutcome check(const QStringList& trace)
{
    return CIVTuneTraceEvaluator::evaluate(CIVTranscriptInspector::analyze(trace.join(u'\n')), 0x88,
                                           14'074'000, 0x0090);
}

TEST(CIVTuneTraceEvaluator, JudgesEachStepOfTheSequenceInOrder)
{
    struct Case {
        const char* name;
        QStringList trace;
        CIVTuneTraceOutcome expected;
    };
    // Each row breaks one rule. The OK reply may be absent, and one malformed line anywhere
    // invalidates the whole trace. A second 'Started (UTC)' header means multiple reports. A step
    // that appears only before the step it must follow is reported as missing, not misordered.
    // Changing the first read-back data byte from 00 to 01 yields 14074001, and 4A in place of 40
    // makes the read-back invalid.
    const std::vector<Case> cases = {
        {"complete",
         {kIdRequest, kIdReply, kSet, kOk, kRead, kReadback},
         {Kind::matchingReadback, 14'074'000}},
        {"ok reply not needed",
         {kIdRequest, kIdReply, kSet, kRead, kReadback},
         {Kind::matchingReadback, 14'074'000}},
        {"malformed line anywhere",
         {kIdRequest, kIdReply, kSet, kRead, kReadback, "Sent CI-V: 1"},
         {Kind::invalidTrace}},
        {"two reports", {"Started (UTC): a", kIdRequest, "Started (UTC): b"}, {Kind::multipleReports}},
        {"identity probe report", {kIdRequest, kIdReply, kRead, kReadback}, {Kind::missingSet}},
        {"two set frames", {kIdRequest, kIdReply, kSet, kSet, kRead, kReadback}, {Kind::ambiguousSet}},
        {"set frame elsewhere too",
         {kIdRequest, kIdReply, kSet, "Sent CI-V: FE FE 70 E0 05 00 40 07 14 00 FD"},
         {Kind::ambiguousSet}},
        {"no id request", {kIdReply, kSet, kRead, kReadback}, {Kind::missingIdentityRequest}},
        {"id request after set", {kSet, kIdRequest, kIdReply}, {Kind::missingIdentityRequest}},
        {"two id requests", {kIdRequest, kIdRequest, kIdReply, kSet}, {Kind::ambiguousIdentityRequest}},
        {"id request to other address",
         {"Sent CI-V: FE FE 70 E0 1D 19 FD", kIdReply, kSet},
         {Kind::wrongIdentityRequest}},
        {"id reply from other address",
         {kIdRequest, "Received CI-V: FE FE E0 70 1D 19 00 90 FD", kSet},
         {Kind::missingIdentityReply}},
        {"two id replies", {kIdRequest, kIdReply, kIdReply, kSet}, {Kind::ambiguousIdentityReply}},
        {"short id reply",
         {kIdRequest, "Received CI-V: FE FE E0 88 1D 19 00 FD", kSet},
         {Kind::invalidIdentityReply}},
        {"other radio id",
         {kIdRequest, "Received CI-V: FE FE E0 88 1D 19 01 06 FD", kSet, kRead, kReadback},
         {Kind::differentRadioID, 0x0106}},
        {"set to other frequency",
         {kIdRequest, kIdReply, "Sent CI-V: FE FE 88 E0 05 00 41 07 14 00 FD", kRead, kReadback},
         {Kind::wrongSetFrame}},
        {"set from other controller",
         {kIdRequest, kIdReply, "Sent CI-V: FE FE 88 E1 05 00 40 07 14 00 FD", kRead, kReadback},
         {Kind::wrongSetFrame}},
        {"NG after set wins over read-back",
         {kIdRequest, kIdReply, kSet, kRead, kReadback, kNg},
         {Kind::rejected}},
        {"read before set only", {kIdRequest, kIdReply, kRead, kReadback, kSet}, {Kind::missingReadRequest}},
        {"two read requests",
         {kIdRequest, kIdReply, kSet, kRead, kRead, kReadback},
         {Kind::ambiguousReadRequest}},
        {"read-back before request", {kIdRequest, kIdReply, kSet, kReadback, kRead}, {Kind::missingReadback}},
        {"two read-backs",
         {kIdRequest, kIdReply, kSet, kRead, kReadback, kReadback},
         {Kind::ambiguousReadback}},
        {"invalid read-back",
         {kIdRequest, kIdReply, kSet, kRead, "Received CI-V: FE FE E0 88 03 00 4A 07 14 00 FD"},
         {Kind::invalidReadback}},
        {"read-back 1 Hz off",
         {kIdRequest, kIdReply, kSet, kRead, "Received CI-V: FE FE E0 88 03 01 40 07 14 00 FD"},
         {Kind::differentFrequency, 14'074'001}},
    };
    // The case name goes into the failure message so a failing row can be found.
    for (const auto& c : cases)
        EXPECT_EQ(check(c.trace), c.expected) << c.name;
}

TEST(CIVTuneTraceOutcome, ExplanationsCarryTheirValues)
{
    // Explanations embed the outcome's value: the ID prints as four hex digits and the frequency
    // as plain hertz.
    EXPECT_EQ(
        (CIVTuneTraceOutcome{Kind::differentRadioID, 0x0090}).explanation(),
        "Radio-ID reply 0x0090 does not match the selected model profile. No read-back conclusion was made.");
    EXPECT_EQ((CIVTuneTraceOutcome{Kind::differentFrequency, 14'074'001}).explanation(),
              "Read-back differs: 14074001 Hz. Do not mark the proposed change as confirmed.");
    EXPECT_EQ((CIVTuneTraceOutcome{Kind::matchingReadback, 14'074'000}).explanation(),
              QString::fromUtf8(
                  "OFFLINE TRACE CHECK · model-profile ID matched and ordered set/read/reply frames "
                  "show 14074000 Hz. This is not proof of physical radio identity, a frequency change "
                  "or safe tuning."));
}

} // namespace
} // namespace velmo
