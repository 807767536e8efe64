/*
 * Checks one pasted identify, set-frequency and read-back sequence against a chosen CI-V address,
 * target frequency and expected radio ID. evaluate takes the inspector's analysis and finds the
 * single sent 0x05 set frame. It then requires exactly one ID request and reply before that frame,
 * and exactly one 0x03 read request and reply after it. It returns the first problem it finds as
 * an outcome kind. explanation turns each kind into the sentence shown with the result, and only
 * matchingReadback reports agreement.
 */
#include "cat/report/civ_tune_trace.h"

#include "cat/civ_codec.h"

namespace velmo
{

namespace
{

using Kind = CIVTuneTraceOutcome::Kind;
// The controller address is the source of sent frames and the destination of replies; toRadio and
// fromRadio both require it.
constexpr uint8_t controller = 0xE0;

bool isSent(const CIVTranscriptEntry& entry)
{
    return entry.direction == CIVTranscriptDirection::sent;
}

bool toRadio(const CIVTranscriptEntry& entry, uint8_t address)
{
    // A sent frame counts as addressed to the radio only when it goes to the selected address and
    // comes from the controller.
    return isSent(entry) && entry.frame.destination == address && entry.frame.source == controller;
}

bool fromRadio(const CIVTranscriptEntry& entry, uint8_t address)
{
    return !isSent(entry) && entry.frame.source == address && entry.frame.destination == controller;
}

// Positions of the entries in [begin, end) that satisfy the test.
template <typename Test>
std::vector<size_t> collect(const std::vector<CIVTranscriptEntry>& entries, size_t begin, size_t end,
                            Test test)
{
    std::vector<size_t> found;
    // The range is also clamped to the number of entries, and an empty range such as begin == end
    // returns nothing.
    for (size_t i = begin; i < end && i < entries.size(); ++i) {
        if (test(entries[i]))
            found.push_back(i);
    }
    return found;
}

CIVTuneTraceOutcome outcome(Kind kind, int64_t value = 0)
{
    return {kind, value};
}

} // namespace

QString CIVTuneTraceOutcome::explanation() const
{
    switch (kind) {
    case Kind::differentRadioID:
        // value holds the 16-bit ID from the reply, printed as four hex digits.
        return QString::asprintf(
            "Radio-ID reply 0x%04X does not match the selected model profile. No read-back "
            "conclusion was made.",
            unsigned(value));
    case Kind::differentFrequency:
        return QStringLiteral("Read-back differs: ") + QString::number(value) +
               QStringLiteral(" Hz. Do not mark the proposed change as confirmed.");
    case Kind::matchingReadback:
        return QStringLiteral(
                   "OFFLINE TRACE CHECK \u00B7 model-profile ID matched and ordered set/read/reply frames "
                   "show ") +
               QString::number(value) +
               QStringLiteral(
                   " Hz. This is not proof of physical radio identity, a frequency change or safe tuning.");
    case Kind::invalidTrace:
        return QStringLiteral(
            "The pasted trace is malformed, truncated or too large. No sequence conclusion was made.");
    case Kind::multipleReports:
        return QStringLiteral(
            "Paste one CAT attempt report or one contiguous trace. Combined bundles and multiple "
            "reports can mix different sessions.");
    case Kind::missingSet:
        return QStringLiteral("No sent 0x05 set-frequency frame was found.");
    case Kind::ambiguousSet:
        return QStringLiteral("More than one sent 0x05 frame was found. Inspect one change at a time.");
    case Kind::missingIdentityRequest:
        return QStringLiteral("No Velmo radio-ID read request precedes the set frame.");
    case Kind::ambiguousIdentityRequest:
        return QStringLiteral(
            "More than one radio-ID read request precedes the set frame. Inspect one sequence at a "
            "time.");
    case Kind::wrongIdentityRequest:
        return QStringLiteral("The preceding radio-ID request does not use the selected CAT address.");
    case Kind::missingIdentityReply:
        return QStringLiteral("No matching radio-ID reply follows the ID request before the set frame.");
    case Kind::ambiguousIdentityReply:
        return QStringLiteral(
            "More than one matching radio-ID reply precedes the set frame. Inspect one sequence at a "
            "time.");
    case Kind::invalidIdentityReply:
        return QStringLiteral("The radio-ID reply has an invalid 0x1D/0x19 payload.");
    case Kind::wrongSetFrame:
        return QStringLiteral(
            "The sent 0x05 frame does not match the selected address and proposed frequency.");
    case Kind::rejected:
        return QStringLiteral(
            "A matching NG response appears after the set frame. The change cannot be treated as "
            "accepted.");
    case Kind::missingReadRequest:
        return QStringLiteral("No matching 0x03 frequency-read request follows the set frame.");
    case Kind::ambiguousReadRequest:
        return QStringLiteral(
            "More than one matching 0x03 read request follows the set frame. Inspect one sequence at "
            "a time.");
    case Kind::missingReadback:
        return QStringLiteral("No matching 0x03 frequency reply follows the read request.");
    case Kind::ambiguousReadback:
        return QStringLiteral(
            "More than one matching 0x03 frequency reply follows the read request. Inspect one "
            "sequence at a time.");
    case Kind::invalidReadback:
        return QStringLiteral("The 0x03 reply has an invalid five-byte BCD frequency.");
    }
    return {};
}

CIVTuneTraceOutcome CIVTuneTraceEvaluator::evaluate(const CIVTranscriptAnalysis& analysis, uint8_t address,
                                                    int64_t targetHz, uint16_t expectedRadioID)
{
    // Malformed, truncated or too-large input ends the check before any sequence step, so a
    // partial trace never produces a frequency conclusion.
    if (analysis.malformedCount > 0 || analysis.truncated || analysis.inputTooLarge)
        return outcome(Kind::invalidTrace);
    if (analysis.bundleOrMultipleReports)
        return outcome(Kind::multipleReports);

    const auto& entries = analysis.entries;
    const size_t all = entries.size();

    // Every sent 0x05 frame counts here whatever its address or payload, so a second set frame to
    // another radio still makes the set ambiguous. Address and frequency are checked later.
    const auto sets =
        collect(entries, 0, all, [](const auto& e) { return isSent(e) && e.frame.command == 0x05; });
    if (sets.empty())
        return outcome(Kind::missingSet);
    if (sets.size() > 1)
        return outcome(Kind::ambiguousSet);
    const size_t s = sets.front();
    const CIVFrame& setFrame = entries[s].frame;

    // Requests are found by command and payload alone, before the set frame. The address is
    // checked afterwards, so a single request to another address gives wrongIdentityRequest rather
    // than missingIdentityRequest.
    const auto requests = collect(entries, 0, s, [](const auto& e) {
        return isSent(e) && e.frame.command == 0x1D && e.frame.payload == std::vector<uint8_t>{0x19};
    });
    if (requests.empty())
        return outcome(Kind::missingIdentityRequest);
    if (requests.size() > 1)
        return outcome(Kind::ambiguousIdentityRequest);
    const size_t q = requests.front();
    if (!toRadio(entries[q], address))
        return outcome(Kind::wrongIdentityRequest);

    // A reply must fall strictly between the request and the set frame and come from the selected
    // address; replies before the request are ignored.
    const auto replies = collect(entries, q + 1, s, [address](const auto& e) {
        return fromRadio(e, address) && e.frame.command == 0x1D;
    });
    if (replies.empty())
        return outcome(Kind::missingIdentityReply);
    if (replies.size() > 1)
        return outcome(Kind::ambiguousIdentityReply);
    const auto& idPayload = entries[replies.front()].frame.payload;
    // The payload must be the 0x19 subcommand followed by two ID bytes, big-endian; for example,
    // 19 12 34 gives radio ID 0x1234.
    if (idPayload.size() != 3 || idPayload[0] != 0x19)
        return outcome(Kind::invalidIdentityReply);
    const uint16_t radioID = uint16_t(idPayload[1] << 8 | idPayload[2]);
    // The ID is compared before the set frame is judged, so a different radio is reported even
    // when the set frame is also wrong.
    if (radioID != expectedRadioID)
        return outcome(Kind::differentRadioID, radioID);

    const auto setHz = CIVCodec::frequency(setFrame.payload);
    // The set frame's address and frequency are judged only after the identity has passed. A
    // payload that the frequency decoding refuses also counts as a wrong set frame.
    if (!toRadio(entries[s], address) || !setHz || *setHz != targetHz)
        return outcome(Kind::wrongSetFrame);

    // Read requests are gathered from just after the set frame to the end of the trace. Read-backs
    // are gathered from after the first read request, and with several requests the count checks
    // below stop first.
    const auto readRequests = collect(entries, s + 1, all, [address](const auto& e) {
        return toRadio(e, address) && e.frame.command == 0x03 && e.frame.payload.empty();
    });
    std::vector<size_t> readbacks;
    if (!readRequests.empty()) {
        readbacks = collect(entries, readRequests.front() + 1, all, [address](const auto& e) {
            return fromRadio(e, address) && e.frame.command == 0x03;
        });
    }
    // Any 0xFA reply after the set frame, even one that comes after the read-back, outranks every
    // later check, so a rejected change is never reported as read back.
    const auto rejections = collect(entries, s + 1, all, [address](const auto& e) {
        return fromRadio(e, address) && e.frame.command == 0xFA;
    });
    if (!rejections.empty())
        return outcome(Kind::rejected);
    if (readRequests.empty())
        return outcome(Kind::missingReadRequest);
    if (readRequests.size() > 1)
        return outcome(Kind::ambiguousReadRequest);
    if (readbacks.empty())
        return outcome(Kind::missingReadback);
    if (readbacks.size() > 1)
        return outcome(Kind::ambiguousReadback);
    const auto readHz = CIVCodec::frequency(entries[readbacks.front()].frame.payload);
    if (!readHz)
        return outcome(Kind::invalidReadback);
    // Only an exact hertz match counts. For example, a target of 14,074,000 with a read-back of
    // 14,074,010 gives differentFrequency with value 14074010.
    if (*readHz == targetHz)
        return outcome(Kind::matchingReadback, *readHz);
    return outcome(Kind::differentFrequency, *readHz);
}

} // namespace velmo
