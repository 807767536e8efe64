/*
 * Tests CATStudio, the offline tools that work on a CATStudioState: decoding one typed CI-V frame,
 * previewing a set-frequency frame, checking a pasted trace against a model profile, and analysing
 * a transcript. Each tool writes only its own result field. Editing the frequency or transcript, a
 * model change, a connection change and opening a report overwrite stale results with a message
 * naming what to select again, and no step sends anything to a radio.
 */
#include "cat/studio/cat_studio_state.h"
#include "support/isolated_text.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

TEST(CATStudio, DecodesOneCompleteFrame)
{
    // First case traced: after FE FE come to E0, from 01, command 03, then payload 00 40 07 14 00,
    // which reads as 14074000 Hz. Commas separate bytes like spaces; a doubled FD, two frames or a
    // missing FD are refused as not one frame, while an odd digit or empty text fails earlier, at
    // hex parsing.
    const std::vector<std::pair<QString, QString>> cases = {
        {"FE FE E0 01 03 00 40 07 14 00 FD",
         QString::fromUtf8("To 0xE0 · From 0x01 · Command 0x03\n14074000 Hz (14.074000 MHz)")},
        {"fe,fe,e0,88,fb,fd",
         QString::fromUtf8("To 0xE0 · From 0x88 · Command 0xFB\nOK (command acknowledged)")},
        {"FE FE E0 01 03 FD FD", QString::fromUtf8("Expected one complete CI-V frame: FE FE … FD.")},
        {"FE FE E0 01 03 FD FE FE E0 01 04 FD",
         QString::fromUtf8("Expected one complete CI-V frame: FE FE … FD.")},
        {"FE FE E0 01 03 00 40 07 14 00", QString::fromUtf8("Expected one complete CI-V frame: FE FE … FD.")},
        {"FE FE E0 01 03 00 40 07 14 00 F", "Enter two hexadecimal digits per byte, separated by spaces."},
        {"", "Enter two hexadecimal digits per byte, separated by spaces."},
    };
    for (const auto& [hex, expected] : cases) {
        // A fresh state per case, so no result carries over.
        CATStudioState state;
        state.frameHex = hex;
        CATStudio::decodeFrame(state);
        EXPECT_EQ(state.frameResult, expected) << hex.toStdString();
    }
}

TEST(CATStudio, PreviewsTheSetFrequencyFrameOrSaysWhyNot)
{
    struct Case {
        QString model, address, mhz, expected;
    };
    const QString badFrequency =
        "Enter a positive MHz value with at most six decimal places, within the ten-digit "
        "CI-V BCD format. No frame was made.";
    const QString badAddress =
        "Choose a two-digit hexadecimal radio address in CAT Connection first. No frame was "
        "made.";
    // X6200 with an empty address gets the profile message, so the profile is checked before the
    // address; the address must be exactly two hex digits, and the frequency positive with at most
    // six decimals.
    const std::vector<Case> cases = {
        {"G90", "88", "14.074000",
         QString::fromUtf8(
             "OFFLINE PREVIEW ONLY · G90 · 14074000 Hz\nFE FE 88 E0 05 00 40 07 14 00 FD\nDo not treat "
             "this frame as a verified tuning procedure for a physical radio.")},
        {"X5105", "88", "14.074",
         "No documented CI-V radio-ID and address profile is configured for X5105. No frame was made."},
        {"X6200", "", "14.074",
         "No documented CI-V radio-ID and address profile is configured for X6200. No frame was made."},
        {"G90", "", "14.074", badAddress},
        {"G90", "8", "14.074", badAddress},
        {"G90", "088", "14.074", badAddress},
        {"G90", "88", "0", badFrequency},
        {"G90", "88", "-7.0", badFrequency},
        {"G90", "88", "7.0000001", badFrequency},
    };
    for (const auto& c : cases) {
        CATStudioState state;
        state.frequencyProposalMHz = c.mhz;
        CATStudio::previewFrequency(state, c.model, c.address);
        EXPECT_EQ(state.frequencyProposalResult, c.expected)
            << c.model.toStdString() << " " << c.mhz.toStdString();
    }
}

TEST(CATStudio, ChecksTheTraceOnlyWithProfileAddressAndFrequency)
{
    // The trace holds a radio-ID request and reply, the set-frequency frame for 14074000 Hz and a
    // read-back returning the same value.
    const QString trace = "Sent CI-V: FE FE 88 E0 1D 19 FD\n"
                          "Received CI-V: FE FE E0 88 1D 19 00 90 FD\n"
                          "Sent CI-V: FE FE 88 E0 05 00 40 07 14 00 FD\n"
                          "Sent CI-V: FE FE 88 E0 03 FD\n"
                          "Received CI-V: FE FE E0 88 03 00 40 07 14 00 FD";
    CATStudioState state;
    state.transcriptText = trace;
    CATStudio::checkTuneTrace(state, "G90", "88");
    EXPECT_TRUE(state.tuneTraceResult.startsWith(
        QString::fromUtf8("OFFLINE TRACE CHECK · model-profile ID matched")));

    // Same trace under G106: the reply bytes 00 90 are reported as 0x0090 and do not match that
    // profile.
    CATStudio::checkTuneTrace(state, "G106", "88");
    EXPECT_EQ(
        state.tuneTraceResult,
        "Radio-ID reply 0x0090 does not match the selected model profile. No read-back conclusion was made.");

    const QString refused =
        "Choose a documented radio profile, valid CAT address and valid proposed frequency "
        "first. No trace conclusion was made.";
    // Each row breaks one input only: unknown profile, non-hex address, non-numeric frequency; any
    // one yields the same refusal.
    for (const auto& [model, address, mhz] : std::vector<std::tuple<QString, QString, QString>>{
             {"X6200", "88", "14.074"}, {"G90", "ZZ", "14.074"}, {"G90", "88", "fourteen"}}) {
        CATStudioState other;
        other.transcriptText = trace;
        other.frequencyProposalMHz = mhz;
        CATStudio::checkTuneTrace(other, model, address);
        EXPECT_EQ(other.tuneTraceResult, refused) << model.toStdString();
    }
}

TEST(CATStudio, EditsAndWindowChangesReplaceStaleResults)
{
    CATStudioState state;
    // With no transcript, analysis finds no lines; this result then survives the frequency edit
    // below.
    CATStudio::analyzeTranscript(state);
    EXPECT_EQ(state.transcriptResult, "No Sent CI-V or Received CI-V lines found.");

    CATStudio::setFrequencyProposal(state, "7.074");
    EXPECT_EQ(state.frequencyProposalResult,
              "Frequency changed. Select Preview again; nothing will be sent.");
    EXPECT_EQ(state.tuneTraceResult, "Proposed frequency changed. Select Check again for this value.");
    EXPECT_EQ(state.transcriptResult, "No Sent CI-V or Received CI-V lines found.");

    CATStudio::setTranscriptText(state, "Sent CI-V: FE FE 88 E0 03 FD");
    EXPECT_EQ(state.transcriptResult, "Trace changed. Select Analyze again; no radio port is opened.");
    EXPECT_EQ(state.tuneTraceResult, "Trace changed. Select Check again; no radio port is opened.");

    // Setting the text it already holds changes nothing, not even a fresh analysis result, so the
    // reset happens only on a real edit.
    CATStudioState unchanged = state;
    CATStudio::analyzeTranscript(unchanged);
    const CATStudioState analysed = unchanged;
    CATStudio::setTranscriptText(unchanged, unchanged.transcriptText);
    EXPECT_EQ(unchanged, analysed);

    const CATStudioState before = state;
    // A model change resets preview and trace check but keeps the transcript and frame results.
    CATStudio::modelChanged(state);
    EXPECT_EQ(state.frequencyProposalResult,
              "Select Preview to format a frequency frame for this model. Nothing will be sent.");
    EXPECT_EQ(state.tuneTraceResult, "Model changed. Select Check after reviewing a trace for this model.");
    EXPECT_EQ(state.transcriptResult, before.transcriptResult);
    EXPECT_EQ(state.frameResult, before.frameResult);

    CATStudio::connectionSettingsChanged(state);
    EXPECT_EQ(state.frequencyProposalResult,
              "CAT settings changed. Select Preview again; nothing will be sent.");
    EXPECT_EQ(state.tuneTraceResult, "CAT settings changed. Select Check again for the current address.");
}

TEST(CATStudio, OpeningAReportKeepsTheEditorTextOnFailure)
{
    CATStudioState state;
    state.transcriptText = "typed text";
    // On a failed open the editor text stays and only the import status says why.
    CATStudio::applyOpenedReport(state, "big.txt", CATReportFileError::tooLarge);
    EXPECT_EQ(state.transcriptText, "typed text");
    EXPECT_EQ(state.transcriptImportStatus, "Report exceeds the 500 KB limit. Existing text was kept.");

    CATStudio::applyOpenedReport(state, "Velmo-CAT-G90-20250304-050607.txt",
                                 QString("Sent CI-V: FE FE 88 E0 03 FD"));
    EXPECT_EQ(state.transcriptText, "Sent CI-V: FE FE 88 E0 03 FD");
    EXPECT_EQ(state.transcriptResult, "Trace changed. Select Analyze again; no radio port is opened.");
    EXPECT_EQ(state.transcriptImportStatus,
              "Opened " + isolatedText(u"Velmo-CAT-G90-20250304-050607.txt") +
                  " locally. Select Analyze or Check; no radio port was opened.");
}

} // namespace
} // namespace velmo
