/*
 * Writes a decode report as pretty-printed JSON bytes and reads one back, with the reportjson
 * helpers doing the parsing and writing. Each message becomes an object with fixed keys. The two
 * optional fields are written only when set and read back as absent when missing. A reportjson
 * Failure raised while writing text or decoding is rethrown as DigitalDecodeReportFailure with the
 * same message.
 */
#include "ft8/report/digital_decode_report.h"

#include "ft8/report/report_json.h"

#include <ctime>
#include <limits>

namespace velmo
{

namespace
{

using namespace reportjson;

// JSON integers arrive as 64-bit values; anything outside int, such as 3000000000, is refused
// rather than truncated.
int requireInt(const Object& object, const std::string& key)
{
    const std::int64_t value = requireInteger(object, key);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw Failure("The report's key \"" + key + "\" holds a number out of range.");
    return static_cast<int>(value);
}

// A missing key gives nothing; a present key is handed to requireString like any required field.
std::optional<std::string> optionalString(const Object& object, const std::string& key)
{
    if (!find(object, key))
        return std::nullopt;
    return requireString(object, key);
}

Value encode(const DigitalDecodeReport::Message& message)
{
    Object object{
        {"startSeconds", message.startSeconds},
        {"audioFrequencyHz", message.audioFrequencyHz},
        {"channelNumber", message.channelNumber},
        {"text", message.text},
        {"messageType", message.messageType},
        {"messageStatus", message.messageStatus},
        {"correctedRawBitChoices", message.correctedRawBitChoices},
        {"timingOffsetMilliseconds", message.timingOffsetMilliseconds},
        {"audioFrequencyOffsetHz", message.audioFrequencyOffsetHz},
    };
    // Unset optional fields are left out of the object entirely, which optionalString reads back
    // as nothing.
    if (message.unverifiedHashHint)
        object.emplace("unverifiedHashHint", *message.unverifiedHashHint);
    if (message.recoveryMethod)
        object.emplace("recoveryMethod", *message.recoveryMethod);
    return Value(std::move(object));
}

// The entry must be an object; every key except the two optional ones is required.
DigitalDecodeReport::Message decodeMessage(const Value& value)
{
    const Object& object = requireObject(value, "message entry");
    DigitalDecodeReport::Message message;
    message.startSeconds = requireReal(object, "startSeconds");
    message.audioFrequencyHz = requireReal(object, "audioFrequencyHz");
    message.channelNumber = requireInt(object, "channelNumber");
    message.text = requireString(object, "text");
    message.messageType = requireString(object, "messageType");
    message.messageStatus = requireString(object, "messageStatus");
    message.correctedRawBitChoices = requireInt(object, "correctedRawBitChoices");
    message.timingOffsetMilliseconds = requireReal(object, "timingOffsetMilliseconds");
    message.audioFrequencyOffsetHz = requireReal(object, "audioFrequencyOffsetHz");
    message.unverifiedHashHint = optionalString(object, "unverifiedHashHint");
    message.recoveryMethod = optionalString(object, "recoveryMethod");
    return message;
}

} // namespace

std::vector<std::uint8_t> DigitalDecodeReport::encodedData() const
{
    // Messages keep their order in the array, and decode appends them back in the same order.
    Array encodedMessages;
    encodedMessages.reserve(messages.size());
    for (const Message& message : messages)
        encodedMessages.push_back(encode(message));
    const Value document(Object{
        {"schemaVersion", schemaVersion},
        {"appVersion", appVersion},
        {"mode", mode},
        {"sourceFileName", sourceFileName},
        {"generatedAtUTC", generatedAtUTC},
        {"completed", completed},
        {"checkedSections", checkedSections},
        {"totalSections", totalSections},
        {"timingCandidateCount", timingCandidateCount},
        {"readFailureCount", readFailureCount},
        {"messages", std::move(encodedMessages)},
    });
    // Only the text writing sits inside the try, so only a Failure raised there is rewrapped here.
    try {
        const std::string text = writePretty(document);
        return {text.begin(), text.end()};
    } catch (const Failure& failure) {
        throw DigitalDecodeReportFailure(failure.what());
    }
}

DigitalDecodeReport DigitalDecodeReport::decode(std::string_view json)
{
    try {
        // The whole read sits inside the try, so a Failure from parsing or from any require helper
        // surfaces as DigitalDecodeReportFailure, and no partly filled report is returned.
        const Value document = parse(json);
        const Object& object = requireObject(document, "document");
        DigitalDecodeReport report;
        report.schemaVersion = requireInt(object, "schemaVersion");
        report.appVersion = requireString(object, "appVersion");
        report.mode = requireString(object, "mode");
        report.sourceFileName = requireString(object, "sourceFileName");
        report.generatedAtUTC = requireString(object, "generatedAtUTC");
        report.completed = requireBool(object, "completed");
        report.checkedSections = requireInt(object, "checkedSections");
        report.totalSections = requireInt(object, "totalSections");
        report.timingCandidateCount = requireInt(object, "timingCandidateCount");
        report.readFailureCount = requireInt(object, "readFailureCount");
        for (const Value& message : requireArray(object, "messages"))
            report.messages.push_back(decodeMessage(message));
        return report;
    } catch (const Failure& failure) {
        throw DigitalDecodeReportFailure(failure.what());
    }
}

std::string DigitalDecodeReport::timestampText(std::chrono::system_clock::time_point moment)
{
    // floor, not truncation toward zero, so a moment before 1970 still shows the second it falls in
    const auto seconds = std::chrono::floor<std::chrono::seconds>(moment);
    // The time point is already whole seconds, so to_time_t has no fraction to drop.
    const std::time_t time = std::chrono::system_clock::to_time_t(seconds);
    std::tm utc{};
    // gmtime_r is the POSIX reentrant form, filling the caller's struct rather than a shared one.
    gmtime_r(&time, &utc);
    char text[32];
    // For a four-digit year the format gives 20 characters, yyyy-mm-ddThh:mm:ssZ, well inside the
    // 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

} // namespace velmo
