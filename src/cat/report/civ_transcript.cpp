/*
 * Parses pasted CAT reports line by line, keeping only lines that start with the sent or received
 * label after trimming. Each kept line must hold exactly one whole CI-V frame. analyze fills a
 * CIVTranscriptAnalysis with the valid entries, malformed counts and bundle markers, and summary
 * and rendered turn that analysis into text. Each entry's explanation decodes a reply or names a
 * known request. Limits on UTF-8 bytes, trace lines and recorded malformed line numbers bound the
 * work done on large pastes.
 */
#include "cat/report/civ_transcript.h"

#include "cat/civ_codec.h"
#include "cat/civ_stream_parser.h"

#include <QStringList>

namespace velmo
{

namespace
{

const QString sentLabel = QStringLiteral("Sent CI-V:");
const QString receivedLabel = QStringLiteral("Received CI-V:");
const QString reportStart = QStringLiteral("Started (UTC):");
const QString bundleTitle = QStringLiteral("Velmo Varovoz CAT attempt bundle");
const QString attemptSeparator = QStringLiteral("===== Attempt ");
// A middle dot with a space on each side joins the parts of summary and display lines.
const QString dot = QStringLiteral(" \u00B7 ");

QString plural(int count, const QString& noun)
{
    // Adds "s" for every count except 1, so 0 gives "0 valid frames" and 2 gives "2 malformed
    // trace lines".
    return QString::number(count) + u' ' + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

bool payloadIs(const CIVFrame& frame, std::initializer_list<uint8_t> expected)
{
    // The whole payload must match exactly: {0x02} matches only a one-byte payload 0x02, not a
    // longer payload that starts with 0x02.
    return frame.payload == std::vector<uint8_t>(expected);
}

QString sentExplanation(const CIVFrame& frame)
{
    // Requests are recognized by command and exact payload. A known command with another payload
    // falls through to the generic sentence, so 0x15 with payload 0x03 gives "Command 0x15;
    // behavior not classified by this inspector".
    switch (frame.command) {
    case 0x03:
        if (frame.payload.empty())
            return QStringLiteral("Active VFO frequency read request");
        break;
    case 0x04:
        if (frame.payload.empty())
            return QStringLiteral("Active VFO mode read request");
        break;
    case 0x05:
        // A 0x05 frame is named a set-frequency frame only when CIVCodec::frequency accepts its
        // payload.
        if (CIVCodec::frequency(frame.payload))
            return QStringLiteral(
                "Set active VFO frequency frame (pasted trace; physical action unverified)");
        break;
    case 0x15:
        if (payloadIs(frame, {0x02}))
            return QStringLiteral("S-meter read request");
        if (payloadIs(frame, {0x15}))
            return QStringLiteral("Voltage-meter read request");
        break;
    case 0x1C:
        if (payloadIs(frame, {0x00}))
            return QStringLiteral("T/RX status read request");
        break;
    case 0x1D:
        if (payloadIs(frame, {0x19}))
            return QStringLiteral("Velmo radio ID read request");
        break;
    default:
        break;
    }
    return QString::asprintf("Command 0x%02X; behavior not classified by this inspector", frame.command);
}

} // namespace

QString rawValue(CIVTranscriptDirection direction)
{
    return direction == CIVTranscriptDirection::sent ? QStringLiteral("Sent") : QStringLiteral("Received");
}

QString CIVTranscriptEntry::explanation() const
{
    // Replies are explained by the frame's own decoding; only sent frames use the request table
    // above.
    if (direction == CIVTranscriptDirection::received)
        return frame.decodedValue();
    return sentExplanation(frame);
}

QString CIVTranscriptEntry::displayLine() const
{
    return QStringLiteral("Line ") + QString::number(lineNumber) + dot + rawValue(direction) + dot +
           frame.description() + dot + explanation();
}

QString CIVTranscriptAnalysis::summary() const
{
    // Too-large input is reported on its own, because analyze returns before reading any lines in
    // that case.
    if (inputTooLarge)
        return QStringLiteral("Report text is too large to inspect (limit: 500 KB of UTF-8 text).");
    // A paste whose trace lines all failed to parse still gets counts below, not the "no lines"
    // sentence.
    if (entries.empty() && malformedCount == 0)
        return QStringLiteral("No Sent CI-V or Received CI-V lines found.");
    int sent = 0;
    for (const auto& entry : entries)
        sent += entry.direction == CIVTranscriptDirection::sent ? 1 : 0;
    // Every entry is either sent or received, so the received count is the remainder.
    const int received = int(entries.size()) - sent;
    QString text = plural(int(entries.size()), QStringLiteral("valid frame")) + dot + QString::number(sent) +
                   QStringLiteral(" sent") + dot + QString::number(received) + QStringLiteral(" received");
    if (malformedCount > 0)
        text += dot + plural(malformedCount, QStringLiteral("malformed trace line"));
    if (truncated)
        text += dot + QStringLiteral("stopped after 1,600 trace lines");
    return text;
}

QString CIVTranscriptAnalysis::rendered() const
{
    QStringList lines{summary()};
    if (!malformedLineNumbers.empty()) {
        QStringList numbers;
        for (int number : malformedLineNumbers)
            numbers << QString::number(number);
        QString line = QStringLiteral("Malformed line numbers: ") + numbers.join(QStringLiteral(", "));
        // The stored list stops at maximumRecordedMalformedLines, so a count larger than the list
        // means some line numbers are not shown.
        if (malformedCount > int(malformedLineNumbers.size()))
            line += QStringLiteral(" (first 20 shown)");
        lines << line;
    }
    for (const auto& entry : entries)
        lines << entry.displayLine();
    return lines.join(u'\n');
}

CIVTranscriptAnalysis CIVTranscriptInspector::analyze(const QString& text)
{
    CIVTranscriptAnalysis analysis;
    // The limit is measured in UTF-8 bytes, not QString length, so it is the same 500,000-byte
    // limit the file loader uses.
    if (text.toUtf8().size() > maximumUTF8Bytes) {
        analysis.inputTooLarge = true;
        return analysis;
    }
    int reportStarts = 0;
    bool markedBundle = false;
    int traceLines = 0;
    // Text is split on '\n' only, and the trim below removes a trailing '\r' from CRLF text. Empty
    // lines are kept, so index + 1 matches the line numbers of the pasted text.
    const QStringList lines = text.split(u'\n', Qt::KeepEmptyParts);
    for (int index = 0; index < lines.size(); ++index) {
        const QString line = lines[index].trimmed();
        // Report starts and bundle markers are counted on every line, including lines that are not
        // trace lines.
        if (line.startsWith(reportStart))
            ++reportStarts;
        if (line == bundleTitle || line.startsWith(attemptSeparator))
            markedBundle = true;

        CIVTranscriptDirection direction;
        QString rest;
        if (line.startsWith(sentLabel)) {
            direction = CIVTranscriptDirection::sent;
            rest = line.mid(sentLabel.size());
        } else if (line.startsWith(receivedLabel)) {
            direction = CIVTranscriptDirection::received;
            rest = line.mid(receivedLabel.size());
        } else {
            continue;
        }
        // This check fires on the 1,601st trace line, so at most 1,600 lines are parsed. A text
        // with exactly 1,600 trace lines is not marked truncated.
        if (traceLines == maximumTraceLines) {
            analysis.truncated = true;
            break;
        }
        ++traceLines;

        bool valid = false;
        // A fresh parser is used for each line, so no parser state carries between lines. The line
        // is valid only if its hex parses and yields exactly one frame whose bytes equal all of
        // the input. Two frames on one line, or extra bytes around a frame, make the line
        // malformed.
        if (const auto bytes = CIVCodec::parseHex(rest)) {
            CIVStreamParser parser;
            const auto frames = parser.append(*bytes);
            if (frames.size() == 1 && frames.front().bytes() == *bytes) {
                analysis.entries.push_back({index + 1, direction, frames.front()});
                valid = true;
            }
        }
        if (!valid) {
            ++analysis.malformedCount;
            if (int(analysis.malformedLineNumbers.size()) < maximumRecordedMalformedLines)
                analysis.malformedLineNumbers.push_back(index + 1);
        }
    }
    // Either a bundle marker or two report-start lines mark the paste as mixing attempts; the
    // tune-trace check refuses input marked this way.
    analysis.bundleOrMultipleReports = markedBundle || reportStarts >= 2;
    return analysis;
}

} // namespace velmo
