/*
 * Tests the manual FT8 and FT4 tools of the recording workbench, driven by typed text through the
 * shared WorkbenchTest fixture. The tools are the sync check at a start and base tone, the segment
 * search and decode, and raw symbol inspection. The tests check the status each action sets at
 * once, the results delivered after settle, and the exact detail lines an inspection gives for a
 * synthetic CQ and for silence. They also check how text changes, a new file and leaving the page
 * drop results and work in flight. texts and contains reduce detail lines to plain strings for
 * comparison.
 */
#include "recording/recording_fixtures.h"
#include "recording/symbol_detail_lines.h"
#include "support/background.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using ManualChecks = test::WorkbenchTest;

// Keeps only each line's text, in the original order, so whole inspection outputs compare as
// string vectors.
std::vector<QString> texts(const std::vector<DetailLine>& lines)
{
    std::vector<QString> result;
    for (const DetailLine& line : lines)
        result.push_back(line.text);
    return result;
}

// True only when some line's text equals the given text exactly; a line that merely begins with it
// does not match.
bool contains(const std::vector<DetailLine>& lines, const QString& text)
{
    const std::vector<QString> all = texts(lines);
    return std::find(all.begin(), all.end(), text) != all.end();
}

TEST_F(ManualChecks, NonNumericTextsGiveTheEntrySentencesAndRemoveOldResults)
{
    choose(files.ft8Signal());
    // Both modes get a result first, so the loop shows that bad text removes an existing result,
    // not just that none is made.
    workbench.checkSyncCandidate(DigitalSlotMode::ft8);
    workbench.checkSyncCandidate(DigitalSlotMode::ft4);
    settle();
    ASSERT_TRUE(workbench.state.ft8.check.result);
    ASSERT_TRUE(workbench.state.ft4.check.result);
    // A comma decimal, empty text, letters and a trailing unit all fail the C-locale parse tested
    // in typed_number_test.
    for (const QString text : {"2,5", "", "abc", "1.5 s"}) {
        workbench.setCandidateStartText(DigitalSlotMode::ft8, text);
        // The status is checked with no settle: a refused parse starts no work and answers
        // synchronously.
        workbench.checkSyncCandidate(DigitalSlotMode::ft8);
        EXPECT_EQ(workbench.state.ft8.check.status, "Enter numeric start seconds and base tone hertz.")
            << text.toStdString();
        EXPECT_FALSE(workbench.state.ft8.check.result);
        // The FT4 check fails the same way through the base-tone text, so either field alone can
        // block a check.
        workbench.setBaseFrequencyText(DigitalSlotMode::ft4, text);
        workbench.checkSyncCandidate(DigitalSlotMode::ft4);
        EXPECT_EQ(workbench.state.ft4.check.status, "Enter numeric start seconds and base tone hertz.");
        EXPECT_FALSE(workbench.state.ft4.check.result);
        workbench.setSearchSegmentText(DigitalSlotMode::ft8, text);
        workbench.searchSyncCandidates(DigitalSlotMode::ft8);
        EXPECT_EQ(workbench.state.ft8.search.status, "Enter numeric segment start seconds.");
        workbench.setSearchSegmentText(DigitalSlotMode::ft4, text);
        workbench.searchSyncCandidates(DigitalSlotMode::ft4);
        EXPECT_EQ(workbench.state.ft4.search.status, "Enter numeric segment start seconds.");
    }
    // No refused action leaves an in-progress flag behind.
    EXPECT_FALSE(workbench.state.ft8.check.inProgress || workbench.state.ft8.search.inProgress);
}

TEST_F(ManualChecks, FT8CheckSearchAndInspectionOfASyntheticSignal)
{
    choose(files.ft8Signal());
    // Surrounding spaces are trimmed, so this reads as 0.5 s, the start at which the fixture
    // writes the signal.
    workbench.setCandidateStartText(DigitalSlotMode::ft8, " 0.5 ");
    workbench.checkSyncCandidate(DigitalSlotMode::ft8);
    // 21 symbols because FT8 carries three 7-symbol Costas sync arrays.
    EXPECT_EQ(workbench.state.ft8.check.status, "Checking 21 FT8 synchronization symbols in the local WAV…");
    settle();
    const DigitalPageState& s = workbench.state;
    // Only the start was typed, so 1000.00 Hz comes from the base-tone text already present.
    EXPECT_EQ(s.ft8.check.status, "Checked 0.50 s at 1000.00 Hz in ft8-cq.wav.");
    ASSERT_TRUE(s.ft8.check.result);
    // All 21 sync symbols match for the low-noise synthetic signal at its exact start and tone.
    EXPECT_EQ(s.ft8.check.result->matchingSymbols, 21);

    workbench.searchSyncCandidates(DigitalSlotMode::ft8);
    settle();
    // No segment was typed, so the search covers 0–15 s, the first FT8 period.
    EXPECT_EQ(s.ft8.search.status, "Searched 0.00–15.00 s of ft8-cq.wav.");
    ASSERT_TRUE(s.ft8.search.batch);
    const std::vector<FT8ValidatedCandidate> readable = s.ft8.search.batch->readableMessages();
    ASSERT_EQ(readable.size(), 1u);
    EXPECT_EQ(readable[0].message.text, "CQ K1ABC FN42");

    workbench.inspectSymbols(*s.ft8.check.result);
    // 58 payload symbols are the 79 FT8 symbols minus the 21 sync symbols.
    EXPECT_EQ(s.ft8.symbols.status, "Inspecting 58 raw payload symbols in the local WAV…");
    settle();
    EXPECT_EQ(s.ft8.symbols.status, "Raw decisions at 0.500 s, 1000.00 Hz, channel 1. No decoded message.");
    ASSERT_TRUE(s.ft8.symbols.inspection);
    const std::vector<DetailLine> lines = FT8RecordingMode::detailLines(*s.ft8.symbols.inspection);
    // Index 2 is the tone-index row, as the silence test below shows, where it is 58 question
    // marks.
    EXPECT_EQ(lines[2].text, "0000000010054767046060215334373601104751700733474545513354");
    EXPECT_TRUE(contains(lines, "Raw first 91 bits passed CRC-14."));
    EXPECT_TRUE(contains(lines, "All 83 raw LDPC parity equations agree."));
    EXPECT_TRUE(contains(lines, "Raw bits already satisfy CRC and parity; no bit change proposed."));
    EXPECT_TRUE(contains(lines, "FT8 standard-message candidate: CQ K1ABC FN42"));
}

TEST_F(ManualChecks, FT8ChecksOfSilence)
{
    // Check and search are started back to back and awaited together.
    choose(files.silence(15.0));
    workbench.checkSyncCandidate(DigitalSlotMode::ft8);
    workbench.searchSyncCandidates(DigitalSlotMode::ft8);
    settle();
    const DigitalPageState& s = workbench.state;
    ASSERT_TRUE(s.ft8.check.result);
    // Silence gives a result with zero evaluated symbols, not a refusal.
    EXPECT_EQ(s.ft8.check.result->evaluatedSymbols, 0);
    ASSERT_TRUE(s.ft8.search.summary);
    EXPECT_TRUE(s.ft8.search.summary->candidates.empty());

    // Inspection starts from the silent check's result, so every tone is unmeasured.
    workbench.inspectSymbols(*s.ft8.check.result);
    settle();
    ASSERT_TRUE(s.ft8.symbols.inspection);
    const std::vector<DetailLine> lines = FT8RecordingMode::detailLines(*s.ft8.symbols.inspection);
    // The counts follow from the layout: 58 symbols at 3 bits each make 174 bits, printed as two
    // rows of 87. CRC, parity, the one-bit check and the LDPC decoder each report unmeasured or
    // skipped.
    const std::vector<QString> expected = {
        "0 of 58 payload symbols had measurable audio; 0 had less than 3 dB separation from the next tone.",
        "Tone indices (0–7; ? means unmeasured):",
        QString(58, '?'),
        "Low-confidence bit choices: 174 of 174 have less than 3 dB tone evidence or are unmeasured.",
        "Tone evidence is an approximate per-bit score for later decoding; it does not certify a received "
        "message.",
        "174 raw Gray-mapped bits (? means unknown):",
        QString(87, '?'),
        QString(87, '?'),
        "CRC-14 unavailable: at least one message or checksum bit is unmeasured.",
        "LDPC parity incomplete: 0/83 equations checked; 83 include unmeasured bits.",
        "One-bit check unavailable: some raw bits are unmeasured.",
        "LDPC decoder skipped: too few measurable bit choices.",
        "Types 0.0, 0.5, 1, 2, 3 and 4 are partially supported. Telemetry is raw hexadecimal data; live "
        "radio receive "
        "is unverified.",
    };
    // Compared as a whole, so an added, dropped or reordered line fails.
    EXPECT_EQ(texts(lines), expected);
}

TEST_F(ManualChecks, FT4CheckSearchAndInspectionOfASyntheticSignal)
{
    choose(files.ft4Signal());
    workbench.checkSyncCandidate(DigitalSlotMode::ft4);
    // No text is typed; the status below shows the check ran at 0.48 s and 1000 Hz, where the
    // fixture writes the FT4 signal.
    workbench.searchSyncCandidates(DigitalSlotMode::ft4);
    settle();
    const DigitalPageState& s = workbench.state;
    EXPECT_EQ(s.ft4.check.status, "Checked 0.48 s at 1000.00 Hz in ft4-cq.wav.");
    ASSERT_TRUE(s.ft4.check.result);
    // At least 12 rather than an exact count, so a few sync symbols may miss in noise.
    EXPECT_GE(s.ft4.check.result->matchingSymbols, 12);
    ASSERT_TRUE(s.ft4.search.summary);
    // 0–7.50 s is the first FT4 period. The candidate count is read from the summary, so only the
    // wording is pinned.
    EXPECT_EQ(s.ft4.search.status, QString("Searched 0.00–7.50 s of ft4-cq.wav; %1 candidate(s).")
                                       .arg(s.ft4.search.summary->candidates.size()));
    const std::vector<FT4ValidatedCandidate> readable = s.ft4.search.batch->readableMessages();
    ASSERT_EQ(readable.size(), 1u);
    EXPECT_EQ(readable[0].message()->text, "CQ K1ABC FN42");

    // Inspection starts from the validated candidate's own sync, whose start and tone the status
    // must echo to 3 and 2 decimals.
    const FT4SyncResult found = readable[0].sync;
    workbench.inspectSymbols(found);
    // 87 payload symbols: FT4 carries 174 bits at 2 bits per tone.
    EXPECT_EQ(s.ft4.symbols.status, "Inspecting 87 raw FT4 payload symbols in the local WAV…");
    settle();
    EXPECT_EQ(s.ft4.symbols.status,
              QString::asprintf("Raw FT4 channel decisions at %.3f s, %.2f Hz, channel 1.",
                                found.startSeconds, found.baseFrequencyHz));
    ASSERT_TRUE(s.ft4.symbols.inspection);
    const std::vector<DetailLine> lines = ft4SymbolDetailLines(*s.ft4.symbols.inspection);
    // Index 7 is the CRC line and index 8 the parity line, which may report agreement or
    // disagreement; only the validated message line is required.
    EXPECT_TRUE(lines[7].text.startsWith("Raw FT4 codeword CRC-14"));
    EXPECT_TRUE(lines[8].text.startsWith("All 83 LDPC") || lines[8].text.startsWith("LDPC parity disagrees"));
    EXPECT_TRUE(contains(lines, "Validated FT4 message: CQ K1ABC FN42"));
}

TEST_F(ManualChecks, FT4ChecksOfSilence)
{
    // 7.5 s of silence is one FT4 period.
    choose(files.silence(7.5));
    workbench.checkSyncCandidate(DigitalSlotMode::ft4);
    workbench.searchSyncCandidates(DigitalSlotMode::ft4);
    settle();
    const DigitalPageState& s = workbench.state;
    ASSERT_TRUE(s.ft4.check.result);
    EXPECT_EQ(s.ft4.check.result->evaluatedSymbols, 0);
    ASSERT_TRUE(s.ft4.search.summary);
    EXPECT_TRUE(s.ft4.search.summary->candidates.empty());

    workbench.inspectSymbols(*s.ft4.check.result);
    settle();
    ASSERT_TRUE(s.ft4.symbols.inspection);
    const std::vector<QString> lines = texts(ft4SymbolDetailLines(*s.ft4.symbols.inspection));
    // 174 bits at 2 per symbol give 87 tones. They appear as one row of tone indices and two rows
    // of 87 bits.
    const std::vector<QString> expected = {
        "0 of 87 payload symbols had measurable audio; 0 had less than 3 dB separation from the next tone.",
        "174 of 174 bit choices have less than 3 dB approximate tone evidence or are unmeasured.",
        "Tone indices (0–3; ? means unmeasured):",
        QString(87, '?'),
        "174 raw Gray-mapped channel bits (? means unknown):",
        QString(87, '?'),
        QString(87, '?'),
        "CRC-14 unavailable: source or checksum tones were unmeasured.",
        "LDPC parity incomplete: 83 equations include unknown bits.",
        "Raw bits did not pass both checks; bounded LDPC correction is reported below.",
        "Too little measured tone evidence for FT4 correction.",
        "Tone evidence is approximate; corrected text still requires CRC and all 83 LDPC equations to agree.",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(ManualChecks, EngineRefusalsBecomeTheStatus)
{
    choose(files.ft8Signal());
    // 14 s leaves 1 s of the 15 s file, less than the 5.04 s an FT4 transmission needs, so the
    // engine refuses.
    workbench.setCandidateStartText(DigitalSlotMode::ft4, "14");
    workbench.checkSyncCandidate(DigitalSlotMode::ft4);
    // 'nan' parses and is passed on, so the refusal comes from the engine, whose exact text is not
    // pinned.
    workbench.setSearchSegmentText(DigitalSlotMode::ft8, "nan");
    workbench.searchSyncCandidates(DigitalSlotMode::ft8);
    settle();
    EXPECT_EQ(workbench.state.ft4.check.status,
              "Choose a valid FT4 start time and base tone with 5.04 seconds remaining.");
    EXPECT_FALSE(workbench.state.ft4.check.result);
    EXPECT_FALSE(workbench.state.ft8.search.status.isEmpty());
    EXPECT_FALSE(workbench.state.ft8.search.summary);
}

TEST_F(ManualChecks, TextChangesClearTheirResultsAndUseInManualCheckCopiesACandidate)
{
    choose(files.ft8Signal());
    workbench.checkSyncCandidate(DigitalSlotMode::ft8);
    settle();
    // The inspection is started but not awaited, so it is still running when the candidate
    // changes.
    workbench.inspectSymbols(*workbench.state.ft8.check.result);
    // Copying a candidate rounds the texts: 3.456 s to two decimals and 1234.56 Hz to one, as the
    // next lines show.
    workbench.useCandidateInManualCheck(DigitalSlotMode::ft8, 3.456, 1234.56);
    const DigitalPageState& s = workbench.state;
    EXPECT_EQ(s.ft8.check.startText, "3.46");
    EXPECT_EQ(s.ft8.check.baseText, "1234.6");
    EXPECT_FALSE(s.ft8.check.result);
    EXPECT_EQ(s.ft8.check.status, "Candidate changed. Select Check FT8 sync pattern again.");
    EXPECT_FALSE(s.ft8.symbols.inProgress);
    EXPECT_EQ(s.ft8.symbols.status, "");
    settle();
    EXPECT_FALSE(s.ft8.symbols.inspection) << "the running inspection's result is never shown";

    // The search is left running while the segment text changes; the change stops it at once and
    // its later delivery is discarded.
    workbench.searchSyncCandidates(DigitalSlotMode::ft8);
    workbench.setSearchSegmentText(DigitalSlotMode::ft8, "1");
    EXPECT_EQ(s.ft8.search.status, "Segment changed. Select Search and decode local WAV again.");
    EXPECT_FALSE(s.ft8.search.inProgress);
    settle();
    EXPECT_FALSE(s.ft8.search.summary);
}

TEST_F(ManualChecks, LeavingThePageDropsFT4WorkButKeepsTheFT8Check)
{
    choose(files.ft8Signal());
    workbench.checkSyncCandidate(DigitalSlotMode::ft8);
    workbench.checkSyncCandidate(DigitalSlotMode::ft4);
    workbench.searchSyncCandidates(DigitalSlotMode::ft8);
    // The shell leaves the digital page before leavePage; FT4 deliveries need the shown page, as
    // FT4DeliveriesNeedTheShownPage checks.
    shell.page = AppPage::station;
    workbench.leavePage();
    settle();
    const DigitalPageState& s = workbench.state;
    // The FT8 check survives the leave, while the FT8 search and the FT4 check are dropped.
    EXPECT_TRUE(s.ft8.check.result);
    EXPECT_FALSE(s.ft4.check.result);
    EXPECT_FALSE(s.ft8.search.summary);
    // What was dropped says so, not that it is still under way.
    EXPECT_EQ(s.ft8.search.status, "Search stopped because this page was closed.");
    EXPECT_EQ(s.ft4.check.status, "Check stopped because this page was closed.");
}

// An FT4 press served once the page has gone (asked before the leave, answered after it) starts nothing and
// says at once that it stopped: no "Checking…" stays with nothing checking, and back on the page it works.
TEST_F(ManualChecks, AnFT4PressServedAfterTheLeaveStartsNothingAndSaysSo)
{
    choose(files.ft4Signal());
    shell.page = AppPage::station;
    workbench.leavePage();
    workbench.checkSyncCandidate(DigitalSlotMode::ft4);
    workbench.searchSyncCandidates(DigitalSlotMode::ft4);
    const DigitalPageState& s = workbench.state;
    EXPECT_FALSE(s.ft4.check.inProgress);
    EXPECT_EQ(s.ft4.check.status, "Check stopped because this page was closed.");
    EXPECT_FALSE(s.ft4.search.inProgress);
    EXPECT_EQ(s.ft4.search.status, "Search stopped because this page was closed.");

    // Back on the digital page the same action starts normally, so the stopped state does not
    // stick.
    shell.page = AppPage::digital;
    workbench.checkSyncCandidate(DigitalSlotMode::ft4);
    EXPECT_TRUE(s.ft4.check.inProgress);
    settle();
    EXPECT_TRUE(s.ft4.check.result);
}

TEST_F(ManualChecks, FT4DeliveriesNeedTheShownPage)
{
    choose(files.ft4Signal());
    // The check starts while the page is shown, and the page changes before the check finishes.
    workbench.checkSyncCandidate(DigitalSlotMode::ft4);
    shell.page = AppPage::logbook;
    // Waits until the pool is idle and drained, so the worker's delivery is queued; processEvents
    // then runs it while the logbook page is shown.
    ASSERT_TRUE(test::waitUntil([] { return backgroundPool().activeThreadCount() == 0; }));
    backgroundPool().waitForDone();
    QCoreApplication::processEvents();
    // The delivery is held back, not applied: there is no result, and the check still counts as
    // running.
    EXPECT_FALSE(workbench.state.ft4.check.result);
    EXPECT_TRUE(workbench.state.ft4.check.inProgress);
}

TEST_F(ManualChecks, ANewFileDropsTheOldCheck)
{
    choose(files.ft8Signal());
    workbench.checkSyncCandidate(DigitalSlotMode::ft8);
    // choose settles, so the first check's delivery has arrived by now, yet the result stays empty
    // and the status blank; that delivery was discarded.
    choose(files.silence(15.0));
    EXPECT_FALSE(workbench.state.ft8.check.result);
    EXPECT_EQ(workbench.state.ft8.check.status, "");
}

} // namespace
} // namespace velmo
