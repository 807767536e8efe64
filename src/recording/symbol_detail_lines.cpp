/*
 * Turns FT8 and FT4 symbol inspections into display lines, each with its text, a colour tone and
 * whether it is monospaced or selectable. Both builders follow the same order: measured-symbol
 * counts, tone digits, the 174 raw bits over two rows, raw CRC-14 and LDPC parity verdicts, then
 * correction and message lines, closing with a caveat. Helpers in the anonymous namespace fix the
 * styling: plain notes are secondary, proportional and not selectable, while bit rows are primary,
 * monospaced and selectable. The FT8 builder runs CRC and parity itself on the hard bits; the FT4
 * builder reads verdicts already stored in the inspection.
 */
#include "recording/symbol_detail_lines.h"

#include "ft8/codec/ft8_crc14.h"
#include "ft8/codec/ft8_ldpc_parity.h"

namespace velmo
{

namespace
{
using Tone = DetailLine::Tone;

// A plain note stays secondary unless another tone is given, as green for a pass and orange for a
// failure.
DetailLine line(const QString& text, Tone tone = Tone::secondary)
{
    return {text, tone, false, false};
}

// Bit strings are monospaced so the 0, 1 and ? characters line up, and selectable so a row can be
// copied.
DetailLine bits(const std::string& text)
{
    return {QString::fromStdString(text), Tone::primary, true, true};
}

// One character per symbol: the tone index as a digit, or ? when the symbol has no tone. For
// example, tones 3, unmeasured and 0 give "3?0".
template <typename Symbol> QString toneDigits(const std::vector<Symbol>& symbols)
{
    QString digits;
    for (const Symbol& symbol : symbols)
        digits += symbol.tone ? QChar('0' + *symbol.tone) : QChar('?');
    return digits;
}

QString number(long long value)
{
    return QString::number(value);
}

// An absent message text becomes an empty string.
QString text(const FT8MessageUnpackResult& message)
{
    return QString::fromStdString(message.text.value_or(""));
}

QString label(const FT8MessageUnpackResult& message)
{
    return QString::fromStdString(message.typeLabel());
}

// Readable message kinds become primary, selectable candidate lines; unsupported kinds become
// secondary notes and an invalid payload an orange one.
DetailLine ft8MessageLine(const FT8MessageUnpackResult& message)
{
    const auto candidate = [](const QString& text) { return DetailLine{text, Tone::primary, false, true}; };
    switch (message.status) {
    case FT8MessageUnpackStatus::freeText:
        return candidate("FT8 free-text candidate: " + text(message));
    case FT8MessageUnpackStatus::standard:
        return candidate("FT8 standard-message candidate: " + text(message));
    case FT8MessageUnpackStatus::rtty:
        return candidate("FT8 RTTY Roundup candidate: " + text(message));
    case FT8MessageUnpackStatus::nonstandard:
        return candidate("FT8 nonstandard-call candidate: " + text(message));
    case FT8MessageUnpackStatus::nonstandardUnresolvedHash:
        return candidate("FT8 nonstandard-call candidate: " + text(message) +
                         " — <...> is an unresolved hashed call.");
    case FT8MessageUnpackStatus::telemetry:
        return candidate("FT8 telemetry candidate (18 raw hex digits): " + text(message));
    case FT8MessageUnpackStatus::unsupportedType:
        return line("FT8 message type " + label(message) + " is not unpacked yet.");
    case FT8MessageUnpackStatus::unsupportedFields:
        return line("FT8 type " + label(message) + " includes a callsign field not unpacked yet.");
    case FT8MessageUnpackStatus::invalidPayload:
        return line("FT8 type " + label(message) + " payload is outside the supported text range.",
                    Tone::orange);
    }
    // Reached only for a status that none of the cases above matches, giving an empty secondary
    // line.
    return line({});
}
} // namespace

std::vector<DetailLine> ft8SymbolDetailLines(const FT8SymbolDecisions& decisions,
                                             const std::optional<FT8SingleBitRepairResult>& repair,
                                             const std::optional<FT8LDPCDecodeResult>& decode,
                                             const std::optional<FT8MessageUnpackResult>& message)
{
    std::vector<DetailLine> lines;
    lines.push_back(line(QString::asprintf(
        "%d of 58 payload symbols had measurable audio; %d had less than 3 dB separation from the next tone.",
        decisions.measuredCount(), decisions.closeDecisionCount())));
    lines.push_back(line("Tone indices (0–7; ? means unmeasured):"));
    // Built in place rather than with bits(), because the digits are already a QString.
    lines.push_back({toneDigits(decisions.symbols), Tone::primary, true, true});
    lines.push_back(line("Low-confidence bit choices: " + number(decisions.weakBitCount()) +
                         " of 174 have less than 3 dB tone evidence or are unmeasured."));
    lines.push_back(
        line("Tone evidence is an approximate per-bit score for later decoding; it does not certify a "
             "received message."));
    lines.push_back(line("174 raw Gray-mapped bits (? means unknown):"));
    const std::string& hard = decisions.hardBits;
    // For the expected 174 bits, the two rows hold positions 1–87 and 88–174; a string of 87 bits
    // or fewer leaves the second row empty.
    lines.push_back(bits(hard.substr(0, 87)));
    lines.push_back(bits(hard.size() > 87 ? hard.substr(hard.size() - 87) : std::string()));

    // When check gives no result, no CRC line is added; otherwise its status picks one of three
    // lines.
    if (const std::optional<FT8CRCCheck> crc = FT8CRC14::check(hard)) {
        switch (crc->status) {
        case FT8CRCStatus::passed:
            lines.push_back(line("Raw first 91 bits passed CRC-14.", Tone::green));
            break;
        case FT8CRCStatus::failed:
            lines.push_back(
                line("Raw bits failed CRC-14. This candidate may contain bit errors or a different signal.",
                     Tone::orange));
            break;
        case FT8CRCStatus::unavailable:
            lines.push_back(line("CRC-14 unavailable: at least one message or checksum bit is unmeasured."));
            break;
        }
    }
    // The parity line follows the same rule: none without a result, else passed, failed with the
    // mismatch count, or incomplete with the checked and unknown counts.
    if (const std::optional<FT8ParityCheck> parity = FT8LDPCParity::check(hard)) {
        switch (parity->status) {
        case FT8ParityStatus::passed:
            lines.push_back(line("All 83 raw LDPC parity equations agree.", Tone::green));
            break;
        case FT8ParityStatus::failed:
            lines.push_back(line("Raw bits failed LDPC parity: " + number(parity->mismatchedEquations) +
                                     " of " + number(parity->checkedEquations) +
                                     " checked equations disagree.",
                                 Tone::orange));
            break;
        case FT8ParityStatus::unavailable:
            lines.push_back(line("LDPC parity incomplete: " + number(parity->checkedEquations) +
                                 "/83 equations checked; " + number(parity->unknownEquations) +
                                 " include unmeasured bits."));
            break;
        }
    }
    // Each later section, repair, decoder and message, is added only when its optional result is
    // present.
    if (repair) {
        switch (repair->status) {
        case FT8SingleBitRepairStatus::alreadyValid:
            lines.push_back(
                line("Raw bits already satisfy CRC and parity; no bit change proposed.", Tone::green));
            break;
        case FT8SingleBitRepairStatus::uniqueCandidate:
            // changedBitIndex counts from zero and is shown counting from one, so index 40 reads
            // as position 41.
            lines.push_back(line("One-bit candidate at position " +
                                     number(repair->changedBitIndex.value_or(0) + 1) +
                                     " satisfies CRC and parity after a flip.",
                                 Tone::green));
            break;
        case FT8SingleBitRepairStatus::noCandidate:
            lines.push_back(line("No single-bit flip makes both CRC and parity agree."));
            break;
        case FT8SingleBitRepairStatus::ambiguous:
            lines.push_back(line("Multiple one-bit candidates agree; none is selected.", Tone::orange));
            break;
        case FT8SingleBitRepairStatus::unavailable:
            lines.push_back(line("One-bit check unavailable: some raw bits are unmeasured."));
            break;
        }
    }
    if (decode) {
        switch (decode->status) {
        case FT8LDPCDecodeStatus::validated:
            // iterations and changedKnownBitCount come from the decoder result; for example 4 and
            // 2 read "after 4 iteration(s); 2 raw bit choice(s) changed."
            lines.push_back(line("LDPC codeword candidate passed CRC and parity after " +
                                     number(decode->iterations) + " iteration(s); " +
                                     number(decode->changedKnownBitCount) + " raw bit choice(s) changed.",
                                 Tone::green));
            break;
        case FT8LDPCDecodeStatus::noCandidate:
            lines.push_back(
                line("LDPC decoder found no CRC- and parity-valid codeword within 30 iterations."));
            break;
        case FT8LDPCDecodeStatus::insufficientEvidence:
            lines.push_back(line("LDPC decoder skipped: too few measurable bit choices."));
            break;
        }
    }
    if (message)
        lines.push_back(ft8MessageLine(*message));
    // This caveat closes every FT8 view, whatever came before it.
    lines.push_back(
        line("Types 0.0, 0.5, 1, 2, 3 and 4 are partially supported. Telemetry is raw hexadecimal data; "
             "live radio receive is unverified."));
    return lines;
}

std::vector<DetailLine> ft4SymbolDetailLines(const FT4CandidateInspection& inspection)
{
    const FT4SymbolDecisions& decisions = inspection.decisions;
    std::vector<DetailLine> lines;
    // Same opening as the FT8 view, but with 87 payload symbols and tone indices 0–3.
    lines.push_back(line(QString::asprintf(
        "%d of 87 payload symbols had measurable audio; %d had less than 3 dB separation from the next tone.",
        decisions.measuredCount(), decisions.closeDecisionCount())));
    lines.push_back(
        line(number(decisions.weakBitCount()) +
             " of 174 bit choices have less than 3 dB approximate tone evidence or are unmeasured."));
    lines.push_back(line("Tone indices (0–3; ? means unmeasured):"));
    lines.push_back({toneDigits(decisions.symbols), Tone::primary, true, true});
    lines.push_back(line("174 raw Gray-mapped channel bits (? means unknown):"));
    const std::string& raw = decisions.rawChannelBits;
    lines.push_back(bits(raw.substr(0, 87)));
    // Split like the FT8 bits: the first 87 characters, then the last 87.
    lines.push_back(bits(raw.size() > 87 ? raw.substr(raw.size() - 87) : std::string()));

    // Unlike the FT8 view, the CRC and parity verdicts are stored in the inspection, so both lines
    // are always present.
    const FT4CodewordValidation& validation = inspection.rawValidation;
    switch (validation.crc.status) {
    case FT8CRCStatus::passed:
        lines.push_back(line("Raw FT4 codeword CRC-14 passed.", Tone::green));
        break;
    case FT8CRCStatus::failed:
        lines.push_back(line("Raw FT4 codeword CRC-14 failed.", Tone::orange));
        break;
    case FT8CRCStatus::unavailable:
        lines.push_back(line("CRC-14 unavailable: source or checksum tones were unmeasured."));
        break;
    }
    switch (validation.parity.status) {
    case FT8ParityStatus::passed:
        lines.push_back(line("All 83 LDPC generator equations agree.", Tone::green));
        break;
    case FT8ParityStatus::failed:
        lines.push_back(line("LDPC parity disagrees in " + number(validation.parity.mismatchedEquations) +
                                 " of " + number(validation.parity.checkedEquations) + " checked equations.",
                             Tone::orange));
        break;
    case FT8ParityStatus::unavailable:
        lines.push_back(line("LDPC parity incomplete: " + number(validation.parity.unknownEquations) +
                             " equations include unknown bits."));
        break;
    }
    // Present source bits are shown as a bit row; otherwise a note points to the correction lines
    // that follow.
    if (validation.validatedSourceBits) {
        lines.push_back(line("Validated, unmasked 77 source bits:"));
        lines.push_back(bits(*validation.validatedSourceBits));
    } else {
        lines.push_back(
            line("Raw bits did not pass both checks; bounded LDPC correction is reported below."));
    }
    if (const std::optional<FT8LDPCDecodeResult>& correction = inspection.correction) {
        switch (correction->status) {
        case FT8LDPCDecodeStatus::validated:
            lines.push_back(line("Corrected FT4 codeword passed CRC and parity after " +
                                     number(correction->iterations) + " iteration(s); " +
                                     number(correction->changedKnownBitCount) + " raw bit choice(s) changed.",
                                 Tone::green));
            break;
        case FT8LDPCDecodeStatus::insufficientEvidence:
            lines.push_back(line("Too little measured tone evidence for FT4 correction."));
            break;
        case FT8LDPCDecodeStatus::noCandidate:
            lines.push_back(line("No CRC- and parity-valid FT4 correction was found within 30 iterations."));
            break;
        }
    }
    // Corrected source bits appear only when the inspection reports acceptance after correction,
    // the accepted validation exists and it carries source bits.
    if (inspection.acceptedAfterCorrection() && inspection.acceptedValidation &&
        inspection.acceptedValidation->validatedSourceBits) {
        lines.push_back(line("Validated, unmasked source bits after correction:"));
        lines.push_back(bits(*inspection.acceptedValidation->validatedSourceBits));
    }
    if (const std::optional<FT8MessageUnpackResult>& message = inspection.message) {
        if (message->text) {
            // Telemetry text is labelled as hex; any other readable status gets the plain message
            // prefix.
            const QString prefix = message->status == FT8MessageUnpackStatus::telemetry
                                       ? "Validated FT4 telemetry hex: "
                                       : "Validated FT4 message: ";
            lines.push_back({prefix + text(*message), Tone::primary, false, true});
            if (message->status == FT8MessageUnpackStatus::nonstandardUnresolvedHash)
                lines.push_back(line("The short callsign hash remains unresolved."));
        } else {
            // With no text, the message is still reported by its type label rather than left out.
            lines.push_back(line("Validated FT4 codeword, but message type " + label(*message) +
                                 " is not readable by this build."));
        }
    }
    // This caveat closes every FT4 view.
    lines.push_back(line("Tone evidence is approximate; corrected text still requires CRC and all 83 LDPC "
                         "equations to agree."));
    return lines;
}

} // namespace velmo
