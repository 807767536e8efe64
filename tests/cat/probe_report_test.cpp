/*
 * Pins the diagnostic report written for one probe: its line layout, the words printed for absent
 * or out-of-range inputs, and its CI-V exchange section. It also covers how an attempt holding
 * that report is named, exported with the operator's observation, saved and read back. sent()
 * builds frames from E0 to 0x88 and received() builds them in the opposite direction, so printed
 * lines can be matched to events. The save test closes the loop: the loader returns the exported
 * text, and the transcript inspector recovers the recorded frames in order and direction.
 */
#include "cat/report/cat_report_file_loader.h"
#include "cat/report/civ_transcript.h"
#include "cat/report/probe_attempt.h"
#include "cat/report/probe_diagnostic.h"
#include "common/killed_write.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

const QDateTime kStart = QDateTime::fromString("2025-03-04T05:06:07.123Z", Qt::ISODateWithMs);

ProbeTraceEvent sent(const CIVBytes& payload, uint8_t command)
{
    return ProbeTraceEvent::sent(CIVFrame{0x88, 0xE0, command, payload});
}

ProbeTraceEvent received(const CIVBytes& payload, uint8_t command)
{
    return ProbeTraceEvent::received(CIVFrame{0xE0, 0x88, command, payload});
}

// A status read with every optional field filled; other tests change one field at a time from
// here.
ProbeReportInput statusReadInput()
{
    ProbeReportInput input;
    input.version = QString::fromUtf8("v0.1.0  ·  Build 7");
    input.startedAt = kStart;
    input.selectedModel = "G90";
    input.port = "/dev/ttyUSB0";
    input.address = 0x88;
    input.baud = 19200;
    input.responseTimeoutSeconds = 2;
    input.includeStatus = true;
    input.optionalReads = {"T/RX status", "S-meter"};
    // Completed adds 1235 ms to the start, and Elapsed prints the duration to three decimals, so
    // 1.23456 becomes 1.235.
    input.completedAt = kStart.addMSecs(1235);
    input.durationSeconds = 1.23456;
    // Its line break becomes a single space in the printed metadata line.
    input.portSummary = QString::fromUtf8("USB Serial\n· USB 1A2B:3C4D · USB interface 0");
    // The notes fill the three operator lines in order. Whitespace is collapsed and trimmed, so
    // the tab becomes a space, and the empty firmware note prints 'Not provided'.
    input.operatorNotes = {"  G90\tgray ", "", "USB-C cable"};
    input.outcome = "CI-V ID 0x0090 matches the G90 profile.";
    input.events = {sent({0x19}, 0x1D), received({0x19, 0x00, 0x90}, 0x1D)};
    return input;
}

TEST(ProbeDiagnostic, WritesTheFixedReportLayout)
{
    const QString expected = QString::fromUtf8(
        "Velmo Varovoz v0.1.0  ·  Build 7\n"
        "Started (UTC): 2025-03-04T05:06:07.123Z\n"
        "Completed (UTC): 2025-03-04T05:06:08.358Z\n"
        "Elapsed: 1.235 s\n"
        "Selected profile: G90\n"
        "Port candidate: /dev/ttyUSB0\n"
        "USB adapter metadata: USB Serial · USB 1A2B:3C4D · USB interface 0\n"
        "Radio address: 0x88\n"
        "Serial speed: 19200 baud\n"
        "Response timeout: 2 s per query\n"
        "Action: Read radio status\n"
        "Optional reads requested: T/RX status, S-meter\n"
        "Outcome: CI-V ID 0x0090 matches the G90 profile.\n"
        "\n"
        "Operator-supplied details (not verified by this app):\n"
        "Printed model: G90 gray\n"
        "Firmware shown: Not provided\n"
        "CAT cable/adapter: USB-C cable\n"
        "\n"
        "CI-V exchange:\n"
        "Sent CI-V: FE FE 88 E0 1D 19 FD\n"
        "Received CI-V: FE FE E0 88 1D 19 00 90 FD\n"
        "\n"
        "The selected profile, port path and USB metadata do not independently identify the physical radio "
        "or CAT "
        "channel. DTR/RTS-to-PTT wiring was confirmed by the operator, not measured by this app.");
    // Exactly 24 lines with no trailing newline; each event prints as 'Sent CI-V:' or 'Received
    // CI-V:' followed by the whole frame in hex.
    const QString report = ProbeDiagnostic::report(statusReadInput());
    EXPECT_EQ(report, expected);
    EXPECT_EQ(report.split(u'\n').size(), 24);
    EXPECT_FALSE(report.endsWith(u'\n'));
}

TEST(ProbeDiagnostic, FillsAbsentAndEdgeValuesWithTheirFixedWords)
{
    struct Case {
        const char* name;
        void (*change)(ProbeReportInput&);
        const char* expectedLine;
    };
    // Negative and NaN durations print as zero, and absent or blank values print their own fixed
    // words. Identify-only runs change both the action line and the optional-reads line. The
    // address is zero-padded to two hex digits.
    const std::vector<Case> cases = {
        {"negative duration", [](ProbeReportInput& i) { i.durationSeconds = -0.5; }, "Elapsed: 0.000 s"},
        {"nan duration", [](ProbeReportInput& i) { i.durationSeconds = std::nan(""); }, "Elapsed: 0.000 s"},
        {"no duration", [](ProbeReportInput& i) { i.durationSeconds.reset(); }, "Elapsed: Not recorded"},
        {"no completion", [](ProbeReportInput& i) { i.completedAt.reset(); },
         "Completed (UTC): Not recorded"},
        {"no usb", [](ProbeReportInput& i) { i.portSummary.reset(); }, "USB adapter metadata: Not available"},
        {"blank usb", [](ProbeReportInput& i) { i.portSummary = " \n "; },
         "USB adapter metadata: Not available"},
        {"identify only", [](ProbeReportInput& i) { i.includeStatus = false; },
         "Optional reads requested: Not applicable"},
        {"identify action", [](ProbeReportInput& i) { i.includeStatus = false; }, "Action: Identify radio"},
        {"status without extras", [](ProbeReportInput& i) { i.optionalReads.clear(); },
         "Optional reads requested: None"},
        {"low address", [](ProbeReportInput& i) { i.address = 0x0A; }, "Radio address: 0x0A"},
    };
    for (const auto& c : cases) {
        ProbeReportInput input = statusReadInput();
        c.change(input);
        // Each case looks for its whole line, so the label and wording must match exactly.
        EXPECT_TRUE(ProbeDiagnostic::report(input).split(u'\n').contains(QString::fromUtf8(c.expectedLine)))
            << c.name;
    }
}

TEST(ProbeDiagnostic, ShowsAMissingExchangeAndTheOmissionLine)
{
    ProbeReportInput input = statusReadInput();
    input.events.clear();
    QStringList lines = ProbeDiagnostic::report(input).split(u'\n');
    // With no events, one fixed line replaces the two frame lines, giving 23 lines instead of 24.
    EXPECT_EQ(lines.at(lines.indexOf("CI-V exchange:") + 1), "No completed CI-V frame exchange recorded.");
    EXPECT_EQ(lines.size(), 23);

    input = statusReadInput();
    // When the report is truncated, the omission note follows the last printed frame and names the
    // 64-event limit.
    input.truncated = true;
    lines = ProbeDiagnostic::report(input).split(u'\n');
    EXPECT_EQ(lines.at(lines.indexOf("Received CI-V: FE FE E0 88 1D 19 00 90 FD") + 1),
              "Additional matching frames were omitted after the first 64 events.");
}

// Adds a read request (command 03, no payload) and its reply, so the saved report holds four
// frames.
ProbeReportInput fullExchangeInput()
{
    ProbeReportInput input = statusReadInput();
    input.events.push_back(sent({}, 0x03));
    input.events.push_back(received({0x00, 0x40, 0x07, 0x14, 0x00}, 0x03));
    return input;
}

ProbeAttempt attemptFor(const QString& model)
{
    ProbeAttempt attempt;
    attempt.startedAt = kStart;
    attempt.model = model;
    attempt.port = "/dev/ttyUSB0";
    attempt.action = "Read radio status";
    attempt.outcome = "done";
    attempt.report = ProbeDiagnostic::report(fullExchangeInput());
    return attempt;
}

TEST(ProbeAttempt, NamesItsFileAfterTheModelAndStartTime)
{
    // Spaces and slashes in the model become hyphens, while other characters, including a
    // combining accent, are kept; the time part comes from the start time.
    const std::vector<std::pair<QString, QString>> cases = {
        {"G90", "Velmo-CAT-G90-20250304-050607.txt"},
        {"X 61/00", "Velmo-CAT-X-61-00-20250304-050607.txt"},
        {QString::fromUtf8("Ré\u0301x"), QString::fromUtf8("Velmo-CAT-Ré\u0301x-20250304-050607.txt")},
    };
    for (const auto& [model, name] : cases)
        EXPECT_EQ(attemptFor(model).suggestedFilename(), name) << model.toStdString();
}

TEST(ProbeAttempt, ExportsTheObservationBlockAfterTheReport)
{
    ProbeAttempt attempt = attemptFor("G90");
    // With nothing observed, the export appends a blank line and an observation block whose three
    // lines say Not recorded or Not provided.
    EXPECT_EQ(attempt.exportReport(), attempt.report +
                                          "\n\n"
                                          "Post-test operator observation (not measured by this app):\n"
                                          "Radio PTT behavior: Not recorded\n"
                                          "Observation entered (UTC): Not recorded\n"
                                          "Operator note: Not provided");
    attempt.pttObservation = OperatorPTTObservation::stayedReceive;
    attempt.observationRecordedAt = kStart.addSecs(60);
    // In the export, the line break and indentation collapse to one space, and the observation
    // time prints in UTC with milliseconds.
    attempt.observationNote = "watched\n  display";
    EXPECT_TRUE(attempt.exportReport().endsWith("Radio PTT behavior: Radio stayed in RX\n"
                                                "Observation entered (UTC): 2025-03-04T05:07:07.123Z\n"
                                                "Operator note: watched display"));
}

TEST(ProbeAttempt, SavedReportReadsBackToTheSameFrames)
{
    QTemporaryDir dir;
    const ProbeAttempt attempt = attemptFor("G90");
    const QString path = dir.filePath(attempt.suggestedFilename());
    // Plants an interrupted write's leftover in the target folder before saving.
    test::leaveKilledWrite(dir.path());
    // save returns no value on success and an error text on failure.
    ASSERT_EQ(attempt.save(path), std::nullopt);
    // Nothing beside it: no temporary of its own, and what a killed write left in the chosen folder swept.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{attempt.suggestedFilename()});

    const auto text = CATReportFileLoader::load(path);
    ASSERT_TRUE(std::holds_alternative<QString>(text));
    EXPECT_EQ(std::get<QString>(text), attempt.exportReport());
    // The observation block adds no frames and no malformed lines, so parsing yields exactly the
    // events behind the report.
    const auto analysis = CIVTranscriptInspector::analyze(std::get<QString>(text));
    const auto events = fullExchangeInput().events;
    ASSERT_EQ(analysis.entries.size(), events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(analysis.entries[i].frame, events[i].frame);
        EXPECT_EQ(analysis.entries[i].direction == CIVTranscriptDirection::sent,
                  events[i].kind == ProbeTraceEvent::Kind::sent);
    }
    EXPECT_FALSE(analysis.bundleOrMultipleReports);
    EXPECT_EQ(analysis.malformedCount, 0);

    // A path in a folder that does not exist makes save fail with a non-empty message.
    const auto failure = attempt.save(dir.filePath("missing-folder/report.txt"));
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->isEmpty());
}

TEST(OperatorPTTObservation, RawValuesRoundTrip)
{
    // Every observation maps to its raw text and back; the lookup is case-sensitive, so the
    // lower-case spelling finds nothing.
    for (auto observation : allOperatorPTTObservations)
        EXPECT_EQ(operatorPTTObservation(rawValue(observation)), observation);
    EXPECT_EQ(rawValue(OperatorPTTObservation::unexpectedTransmit), "Unexpected TX observed");
    EXPECT_EQ(operatorPTTObservation("unexpected tx observed"), std::nullopt);
}

} // namespace
} // namespace velmo
