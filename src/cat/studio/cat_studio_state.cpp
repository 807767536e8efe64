/*
 * Actions behind the CAT studio panel, each taking the CATStudioState by reference and writing a
 * result string into it. Decode and Preview check their input step by step and stop at the first
 * failure with a message. Analyze and Check run the transcript inspector over the stored text. The
 * setters and change handlers replace earlier results with prompts to run again, so a result
 * computed for old input doesn't stay on screen.
 */
#include "cat/studio/cat_studio_state.h"

#include "cat/civ_codec.h"
#include "cat/civ_stream_parser.h"
#include "cat/radio_probe.h"
#include "cat/report/civ_transcript.h"
#include "cat/report/civ_tune_trace.h"
#include "support/isolated_text.h"

namespace velmo
{

namespace CATStudio
{

namespace
{

// The separator placed between the fields of the preview's first line.
const QString dot = QStringLiteral(" \u00B7 ");

} // namespace

void decodeFrame(CATStudioState& state)
{
    // parseHex yields nullopt on malformed text, which stops decoding before the parser runs.
    const auto bytes = CIVCodec::parseHex(state.frameHex);
    if (!bytes) {
        state.frameResult = QStringLiteral("Enter two hexadecimal digits per byte, separated by spaces.");
        return;
    }
    CIVStreamParser parser;
    const auto frames = parser.append(*bytes);
    // The parser must return exactly one frame whose bytes equal the whole input. An incomplete
    // frame, leading junk, a second frame or trailing bytes are all rejected with the same
    // message.
    if (frames.size() != 1 || frames.front().bytes() != *bytes) {
        state.frameResult = QStringLiteral("Expected one complete CI-V frame: FE FE \u2026 FD.");
        return;
    }
    const CIVFrame& frame = frames.front();
    // Destination, source and command print as two-digit hex, followed by the frame's decoded
    // value on the next line.
    state.frameResult = QString::asprintf("To 0x%02X \u00B7 From 0x%02X \u00B7 Command 0x%02X\n",
                                          frame.destination, frame.source, frame.command) +
                        frame.decodedValue();
}

void previewFrequency(CATStudioState& state, const QString& model, const QString& addressHex)
{
    // Checks run in order (profile, then address, then frequency), and only the first failing
    // check's message is shown.
    const auto profile = RadioProbeProfile::forModel(model);
    if (!profile) {
        state.frequencyProposalResult = QStringLiteral("No documented CI-V radio-ID and address profile is "
                                                       "configured for ") +
                                        model + QStringLiteral(". No frame was made.");
        return;
    }
    const auto address = RadioProbe::parseAddress(addressHex);
    if (!address) {
        state.frequencyProposalResult = QStringLiteral("Choose a two-digit hexadecimal radio address in CAT "
                                                       "Connection first. No frame was made.");
        return;
    }
    const auto hertz = CIVCodec::hertz(state.frequencyProposalMHz);
    // A frequency that doesn't convert skips framing, and a failed conversion or a failed framing
    // gives the same message.
    const auto frame = hertz ? CIVCodec::frequencySetFrame(*address, *hertz) : std::nullopt;
    if (!frame) {
        state.frequencyProposalResult =
            QStringLiteral("Enter a positive MHz value with at most six decimal places, "
                           "within the ten-digit CI-V BCD format. No frame was made.");
        return;
    }
    // The result shows the model, the whole hertz and the frame's description, e.g. a proposal of
    // 14.074 MHz appears as 14074000 Hz.
    state.frequencyProposalResult =
        QStringLiteral("OFFLINE PREVIEW ONLY") + dot + model + dot + QString::number(*hertz) +
        QStringLiteral(" Hz\n") + frame->description() +
        QStringLiteral("\nDo not treat this frame as a verified tuning procedure for a "
                       "physical radio.");
}

void analyzeTranscript(CATStudioState& state)
{
    state.transcriptResult = CIVTranscriptInspector::analyze(state.transcriptText).rendered();
}

void checkTuneTrace(CATStudioState& state, const QString& model, const QString& addressHex)
{
    // Unlike Preview, all three inputs are read up front, and any missing one gives a single
    // combined message.
    const auto profile = RadioProbeProfile::forModel(model);
    const auto address = RadioProbe::parseAddress(addressHex);
    const auto hertz = CIVCodec::hertz(state.frequencyProposalMHz);
    if (!profile || !address || !hertz) {
        state.tuneTraceResult =
            QStringLiteral("Choose a documented radio profile, valid CAT address and valid "
                           "proposed frequency first. No trace conclusion was made.");
        return;
    }
    // The trace is analyzed again from the stored text rather than taken from transcriptResult, so
    // Check works without a prior Analyze.
    const auto analysis = CIVTranscriptInspector::analyze(state.transcriptText);
    state.tuneTraceResult =
        CIVTuneTraceEvaluator::evaluate(analysis, *address, *hertz, profile->expectedID).explanation();
}

void setFrequencyProposal(CATStudioState& state, const QString& text)
{
    // An unchanged value returns early, so setting the same text again keeps the existing results.
    if (text == state.frequencyProposalMHz)
        return;
    state.frequencyProposalMHz = text;
    state.frequencyProposalResult =
        QStringLiteral("Frequency changed. Select Preview again; nothing will be sent.");
    state.tuneTraceResult = QStringLiteral("Proposed frequency changed. Select Check again for this value.");
}

void setTranscriptText(CATStudioState& state, const QString& text)
{
    if (text == state.transcriptText)
        return;
    state.transcriptText = text;
    state.transcriptResult = QStringLiteral("Trace changed. Select Analyze again; no radio port is opened.");
    state.tuneTraceResult = QStringLiteral("Trace changed. Select Check again; no radio port is opened.");
}

void applyOpenedReport(CATStudioState& state, const QString& fileName,
                       const std::variant<QString, CATReportFileError>& loaded)
{
    // On a read error only the import status changes; the current trace and its results stay.
    if (const auto* error = std::get_if<CATReportFileError>(&loaded)) {
        state.transcriptImportStatus = message(*error);
        return;
    }
    // Loading goes through setTranscriptText, so analysis and check results are cleared unless the
    // file's text equals the current trace.
    setTranscriptText(state, std::get<QString>(loaded));
    state.transcriptImportStatus =
        QStringLiteral("Opened ") + isolatedText(fileName) +
        QStringLiteral(" locally. Select Analyze or Check; no radio port was opened.");
}

void modelChanged(CATStudioState& state)
{
    // Switching model resets the Preview and Check results but leaves the transcript analysis,
    // which takes no model.
    state.frequencyProposalResult =
        QStringLiteral("Select Preview to format a frequency frame for this model. Nothing will be sent.");
    state.tuneTraceResult =
        QStringLiteral("Model changed. Select Check after reviewing a trace for this model.");
}

void connectionSettingsChanged(CATStudioState& state)
{
    // The address feeds both the preview frame and the trace check, so both results are reset.
    state.frequencyProposalResult =
        QStringLiteral("CAT settings changed. Select Preview again; nothing will be sent.");
    state.tuneTraceResult =
        QStringLiteral("CAT settings changed. Select Check again for the current address.");
}

} // namespace CATStudio

} // namespace velmo
