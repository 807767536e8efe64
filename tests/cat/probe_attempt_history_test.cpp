/*
 * Exercises the probe attempt history as a bounded list kept newest first. Operator observations
 * are recorded per attempt and addressed by attempt id. The tests also cover the readiness gate
 * that decides whether a status read may run, per-port summaries and the exported text bundle. The
 * helpers give each attempt a start time, outcome text and report header that differ by a minute
 * index, so entry order can be checked through the outcome. Readiness depends on which attempts
 * were appended and on the observation of the newest one, so cases append oldest first and then
 * observe the front entry.
 */
#include "cat/report/civ_transcript.h"
#include "cat/report/probe_attempt_history.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

// Constant UTC start, so times built from minute offsets compare exactly.
const QDateTime kStart = QDateTime::fromString("2025-03-04T05:06:07.123Z", Qt::ISODateWithMs);
const RadioConnectionSettings kSettings{"/dev/ttyUSB0", "A4", 19200, 2};

// Only results built withStatus carry a frequency and mode; the tally test uses one for its single
// status-read attempt.
RadioProbeResult resultFor(const QString& model, uint16_t id, bool matches, bool withStatus = false)
{
    RadioProbeResult result;
    result.radioID = id;
    result.selectedModel = model;
    result.matchesProfile = matches;
    if (withStatus) {
        result.frequencyHz = 14'074'000;
        result.modeCode = 1;
    }
    return result;
}

// Outcome and report both embed the minute. Every report begins with a 'Started (UTC):' line,
// which the transcript inspector uses to tell reports apart in a bundle.
ProbeAttempt attempt(const QString& model, const QString& port, std::optional<RadioProbeResult> result,
                     const RadioConnectionSettings& settings = kSettings,
                     const QString& action = "Identify radio", int minute = 0)
{
    ProbeAttempt a;
    a.startedAt = kStart.addSecs(60 * minute);
    a.model = model;
    a.port = port;
    a.action = action;
    a.outcome = QStringLiteral("outcome %1").arg(minute);
    a.report = QStringLiteral("Started (UTC): %1\nSent CI-V: FE FE A4 E0 1D 19 FD").arg(minute);
    a.radioResult = result;
    a.settings = settings;
    return a;
}

// Limits below 1 become 1, and the default is 20. Appending 21 attempts drops minute 0, leaving
// minute 20 at the front and minute 1 at the back.
TEST(ProbeAttemptHistory, KeepsTheNewestAttemptsUpToItsLimit)
{
    EXPECT_EQ(ProbeAttemptHistory(0).limit(), 1);
    EXPECT_EQ(ProbeAttemptHistory(-4).limit(), 1);
    ProbeAttemptHistory history;
    EXPECT_EQ(history.limit(), 20);
    for (int i = 0; i < 21; ++i)
        history.append(attempt("G90", "/dev/ttyUSB0", std::nullopt, kSettings, "Identify radio", i));
    ASSERT_EQ(history.attempts().size(), 20u);
    EXPECT_EQ(history.attempts().front().outcome, "outcome 20");
    EXPECT_EQ(history.attempts().back().outcome, "outcome 1");
    history.clear();
    EXPECT_TRUE(history.attempts().empty());
}

TEST(ProbeAttemptHistory, RecordsObservationsAndNotesByAttemptId)
{
    ProbeAttemptHistory history;
    const ProbeAttempt first = attempt("G90", "/dev/ttyUSB0", std::nullopt);
    history.append(first);
    const QUuid id = first.id;
    const QDateTime t1 = kStart.addSecs(10), t2 = kStart.addSecs(20);

    // Before any PTT observation exists, a note is dropped and no time is recorded.
    history.setObservationNote("ignored", id, t1);
    EXPECT_EQ(history.find(id)->observationNote, "");
    EXPECT_EQ(history.find(id)->observationRecordedAt, std::nullopt);

    history.setPTTObservation(OperatorPTTObservation::stayedReceive, id, t1);
    EXPECT_EQ(history.find(id)->observationRecordedAt, t1);
    // Runs of whitespace, line break included, collapse to single spaces and the edges are
    // trimmed; the newer time t2 replaces t1.
    history.setObservationNote("  kept \n on one   line", id, t2);
    EXPECT_EQ(history.find(id)->observationNote, "kept on one line");
    EXPECT_EQ(history.find(id)->observationRecordedAt, t2);
    EXPECT_FALSE(history.hasUnexpectedTransmit());

    // Changing the observation keeps the existing note.
    history.setPTTObservation(OperatorPTTObservation::unexpectedTransmit, id, t1);
    EXPECT_TRUE(history.hasUnexpectedTransmit());
    EXPECT_EQ(history.find(id)->observationNote, "kept on one line");

    // notRecorded clears the note and the recorded time together.
    history.setPTTObservation(OperatorPTTObservation::notRecorded, id, t2);
    EXPECT_EQ(history.find(id)->observationNote, "");
    EXPECT_EQ(history.find(id)->observationRecordedAt, std::nullopt);

    const ProbeAttemptHistory before = history;
    // An id not in the history changes nothing, as the comparison with the copy shows.
    history.setPTTObservation(OperatorPTTObservation::other, QUuid::createUuid(), t1);
    EXPECT_EQ(history, before);
}

TEST(ProbeAttemptHistory, GatesStatusReadsOnTheX6100Only)
{
    // Readiness counts only identify attempts on the same port and connection settings. Status
    // reads and other ports leave identifyFirst. A newer matched attempt at another baud is passed
    // over, so the older unmatched one decides. A matched identity is ready only after the
    // operator records that the radio stayed in RX.
    const auto matched = resultFor("X6100", 0x6100, true);
    const RadioConnectionSettings otherBaud{"/dev/ttyUSB0", "A4", 38400, 2};
    struct Case {
        const char* name;
        std::vector<ProbeAttempt> oldestFirst;
        std::optional<OperatorPTTObservation> newestObservation;
        StatusReadReadiness expected;
    };
    const std::vector<Case> cases = {
        {"empty", {}, std::nullopt, StatusReadReadiness::identifyFirst},
        {"only status reads",
         {attempt("X6100", "/dev/ttyUSB0", matched, kSettings, "Read radio status")},
         std::nullopt,
         StatusReadReadiness::identifyFirst},
        {"other port",
         {attempt("X6100", "/dev/ttyUSB1", matched)},
         std::nullopt,
         StatusReadReadiness::identifyFirst},
        {"no reply",
         {attempt("X6100", "/dev/ttyUSB0", std::nullopt)},
         std::nullopt,
         StatusReadReadiness::identityNotMatched},
        {"other id",
         {attempt("X6100", "/dev/ttyUSB0", resultFor("X6100", 0x0090, false))},
         std::nullopt,
         StatusReadReadiness::identityNotMatched},
        {"matched, not observed",
         {attempt("X6100", "/dev/ttyUSB0", matched)},
         std::nullopt,
         StatusReadReadiness::observeReceive},
        {"matched, stayed in RX",
         {attempt("X6100", "/dev/ttyUSB0", matched)},
         OperatorPTTObservation::stayedReceive,
         StatusReadReadiness::ready},
        {"matched, transmit",
         {attempt("X6100", "/dev/ttyUSB0", matched)},
         OperatorPTTObservation::unexpectedTransmit,
         StatusReadReadiness::unexpectedTransmit},
        {"newer attempt with other speed does not decide",
         {attempt("X6100", "/dev/ttyUSB0", std::nullopt),
          attempt("X6100", "/dev/ttyUSB0", matched, otherBaud)},
         std::nullopt,
         StatusReadReadiness::identityNotMatched},
    };
    for (const auto& c : cases) {
        ProbeAttemptHistory history;
        for (const auto& a : c.oldestFirst)
            history.append(a);
        // The newest attempt sits at the front, so that is the one observed.
        if (c.newestObservation)
            history.setPTTObservation(*c.newestObservation, history.attempts().front().id, kStart);
        EXPECT_EQ(history.statusReadReadiness("X6100", kSettings), c.expected) << c.name;
    }

    // An unexpected transmit recorded on a G90 attempt blocks X6100 status reads, while the G90
    // itself reports ready.
    ProbeAttemptHistory transmitted;
    transmitted.append(attempt("G90", "/dev/ttyUSB3", std::nullopt));
    transmitted.setPTTObservation(OperatorPTTObservation::unexpectedTransmit, transmitted.attempts()[0].id,
                                  kStart);
    EXPECT_EQ(transmitted.statusReadReadiness("G90", kSettings), StatusReadReadiness::ready);
    EXPECT_EQ(transmitted.statusReadReadiness("X6100", kSettings), StatusReadReadiness::unexpectedTransmit);
    // observeReceive does not allow a read; its message tells the operator which record to add.
    EXPECT_FALSE(canRead(StatusReadReadiness::observeReceive));
    EXPECT_EQ(
        message(StatusReadReadiness::observeReceive),
        "Open the latest matching identity attempt below and record 'Radio stayed in RX' after watching the "
        "radio display.");
}

TEST(ProbeAttemptHistory, TalliesAttemptsPerModelAndPort)
{
    // Four attempts are on ttyUSB0 and one is on ttyUSB1. On ttyUSB0, minute 0 has no reply and
    // minute 3's result was taken for G106 rather than G90, so both count as without ID and 0x0106
    // is not listed. Minutes 2 and 4 match, one of them with full status.
    ProbeAttemptHistory history;
    history.append(attempt("G90", "/dev/ttyUSB0", std::nullopt, kSettings, "Identify radio", 0));
    history.append(
        attempt("G90", "/dev/ttyUSB1", resultFor("G90", 0x0106, false), kSettings, "Identify radio", 1));
    history.append(attempt("G90", "/dev/ttyUSB0", resultFor("G90", 0x0090, true, true), kSettings,
                           "Read radio status", 2));
    history.append(
        attempt("G90", "/dev/ttyUSB0", resultFor("G106", 0x0106, true), kSettings, "Identify radio", 3));
    history.append(
        attempt("G90", "/dev/ttyUSB0", resultFor("G90", 0x0090, true), kSettings, "Identify radio", 4));

    const auto summaries = history.portSummaries();
    ASSERT_EQ(summaries.size(), 2u);
    // ttyUSB0 comes first. Its latest outcome is from minute 4, which is 240 seconds after the
    // start.
    const PortAttemptSummary& usb0 = summaries[0];
    EXPECT_EQ(usb0.port, "/dev/ttyUSB0");
    EXPECT_EQ(usb0.latestOutcome, "outcome 4");
    EXPECT_EQ(usb0.latestAt, kStart.addSecs(240));
    EXPECT_EQ(usb0.attemptCount, 4);
    EXPECT_EQ(usb0.matchingIDCount, 2);
    EXPECT_EQ(usb0.statusCount, 1);
    EXPECT_EQ(usb0.withoutIDCount, 2);
    EXPECT_EQ(usb0.observedIDs, (std::vector<uint16_t>{0x0090}));
    EXPECT_EQ(usb0.candidateStatus(), "Matching ID reply observed");
    // The id joins model and port with the 0x1F separator character.
    EXPECT_EQ(usb0.id(), QString("G90") + QChar(0x1F) + "/dev/ttyUSB0");
    EXPECT_EQ(summaries[1].candidateStatus(), "Only nonmatching ID replies observed");
    // A default summary has no replies and says none was recorded.
    EXPECT_EQ(PortAttemptSummary{}.candidateStatus(), "No ID reply recorded");
}

TEST(ProbeAttemptHistory, ExportsTheBundle)
{
    const QDateTime generated = QDateTime::fromString("2025-03-05T10:11:12.005Z", Qt::ISODateWithMs);
    ProbeAttemptHistory history;
    // The name carries the generation time in UTC to the second, without milliseconds.
    EXPECT_EQ(ProbeAttemptHistory::bundleFilename(generated), "Velmo-CAT-Attempts-20250305-101112.txt");
    // An empty history still exports the header and the port comparison heading, followed by one
    // line saying no attempts were recorded.
    EXPECT_EQ(history.exportBundle("v1", generated),
              "Velmo Varovoz CAT attempt bundle\n"
              "Exported by: v1\n"
              "Generated (UTC): 2025-03-05T10:11:12.005Z\n"
              "Attempts: 0 (newest first; current window only)\n"
              "Radio model and PTT/CW observations are operator-supplied unless a CI-V reply is shown in an "
              "attempt "
              "report.\n"
              "\n"
              "Port comparison\n"
              "No attempts recorded.\n");

    history.append(attempt("G90", "/dev/ttyUSB0", std::nullopt, kSettings, "Identify radio", 0));
    history.append(
        attempt("G90", "/dev/ttyUSB0", resultFor("G90", 0x0090, true), kSettings, "Identify radio", 1));
    // The port comparison precedes the attempts. Attempts are numbered in history order, newest
    // first, and the last attempt's exported report ends the bundle with one newline.
    const QString bundle = history.exportBundle("v1", generated);
    EXPECT_TRUE(
        bundle.contains(QString::fromUtf8("Port comparison\n"
                                          "G90 · /dev/ttyUSB0\n"
                                          "  Matching ID reply observed\n"
                                          "  Attempts: 2; matching IDs: 1; other IDs: 0; without ID: 1; full "
                                          "status: 0\n"
                                          "  CI-V IDs seen: 0x0090\n"
                                          "  Latest outcome: outcome 1\n"
                                          "\n"
                                          "===== Attempt 1 of 2 =====\n")));
    EXPECT_TRUE(
        bundle.endsWith("\n\n===== Attempt 2 of 2 =====\n" + history.attempts()[1].exportReport() + "\n"));
    // The inspector recognises the exported bundle as more than one report.
    EXPECT_TRUE(CIVTranscriptInspector::analyze(bundle).bundleOrMultipleReports);
}

} // namespace
} // namespace velmo
