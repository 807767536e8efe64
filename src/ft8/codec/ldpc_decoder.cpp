/*
 * Runs normalised min-sum belief propagation over the (174,91) parity-check graph to turn per-bit
 * evidence into a codeword that passes both parity and CRC. decode checks the input, then scales
 * and clamps the evidence into DecoderState.channel. It first tries the plain hard decision; after
 * that, each iteration runs updateChecks, updatePosteriors, a hard decision with a validity test,
 * and updateVariables, in that order, all on the edge arrays of the shared CheckGraph. A candidate
 * is accepted only when the quick bit test and the text tests both pass, and success then compares
 * it with the raw codeword.
 */
#include "ft8/codec/ldpc_decoder.h"

#include "ft8/codec/ft8_codeword_text.h"
#include "ft8/codec/ldpc_decoder_tables.h"
#include "ft8/symbols/bit_evidence.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velmo
{

namespace
{

constexpr double channelClamp = 10.0;
constexpr double messageClamp = 20.0;
constexpr double minSumNormalisation = 0.8;
constexpr double usableEvidenceDB = 1.0;
constexpr int minimumUsableEvidence = 90;

// The decoder's working state lives in fixed arrays so that iterations never touch the heap.
struct DecoderState {
    // Scaled, clamped evidence per bit, fixed for the whole decode.
    std::array<double, codewordBitCount> channel{};
    // Channel value plus every incoming check message; its sign gives the decision.
    std::array<double, codewordBitCount> posterior{};
    // Bit-to-check messages, one per graph edge.
    std::array<double, checkEdgeCount> toCheck{};
    // Check-to-bit messages, one per graph edge.
    std::array<double, checkEdgeCount> toBit{};
    CodewordBits decisions{};
};

// Negative values favour '1', so they decide 1, and exactly zero decides 0.
void hardDecide(const std::array<double, codewordBitCount>& values, CodewordBits& bits)
{
    for (int k = 0; k < codewordBitCount; ++k)
        bits[k] = values[k] < 0 ? 1 : 0;
}

// Each check sends each of its bits the product of the other edges' signs and 0.8 times the
// smallest magnitude among the other edges. Only the two smallest magnitudes are kept: with
// magnitudes 3, 5 and 7, the edge holding 3 gets 0.8 × 5 = 4 and the other two get 0.8 × 3 = 2.4.
void updateChecks(const CheckGraph& graph, DecoderState& state)
{
    for (int row = 0; row < checkCount; ++row) {
        const int first = graph.rowStart[row];
        const int last = graph.rowStart[row + 1];
        bool negative = false;
        double smallest = INFINITY;
        double second = INFINITY;
        int smallestAt = first;
        for (int e = first; e < last; ++e) {
            const double value = state.toCheck[e];
            negative ^= value < 0;
            const double magnitude = std::fabs(value);
            if (magnitude < smallest) {
                second = smallest;
                smallest = magnitude;
                smallestAt = e;
            } else if (magnitude < second) {
                second = magnitude;
            }
        }
        for (int e = first; e < last; ++e) {
            // XOR with the edge's own sign removes it from the parity of all the signs.
            const bool othersNegative = negative ^ (state.toCheck[e] < 0);
            const double others = e == smallestAt ? second : smallest;
            const double magnitude = std::min(minSumNormalisation * others, messageClamp);
            state.toBit[e] = othersNegative ? -magnitude : magnitude;
        }
    }
}

void updatePosteriors(const CheckGraph& graph, DecoderState& state)
{
    for (int bit = 0; bit < codewordBitCount; ++bit) {
        double sum = state.channel[bit];
        for (int e : graph.bitEdges[bit])
            sum += state.toBit[e];
        state.posterior[bit] = sum;
    }
}

// Each edge sends its bit's posterior minus what this check last sent, so a check never hears its
// own message back.
void updateVariables(const CheckGraph& graph, DecoderState& state)
{
    for (int e = 0; e < checkEdgeCount; ++e) {
        const double value = state.posterior[graph.edgeBit[e]] - state.toBit[e];
        state.toCheck[e] = std::clamp(value, -messageClamp, messageClamp);
    }
}

} // namespace

const std::vector<std::vector<int>>& FT8LDPCDecoder::checkRows()
{
    return ldpcCheckRows();
}

bool FT8LDPCDecoder::usableInput(std::string_view rawCodeword, std::span<const double> bitEvidenceDB)
{
    if (!isCodewordText(rawCodeword, codewordBitCount) || bitEvidenceDB.size() != codewordBitCount)
        return false;
    return std::all_of(bitEvidenceDB.begin(), bitEvidenceDB.end(), [](double value) {
        return std::isfinite(value) && std::fabs(value) <= FT8BitEvidence::maximumMagnitudeDB;
    });
}

int FT8LDPCDecoder::unknownCount(std::string_view rawCodeword)
{
    return static_cast<int>(std::count(rawCodeword.begin(), rawCodeword.end(), '?'));
}

bool FT8LDPCDecoder::validates(const std::string& codeword)
{
    return isValidCodeword(codeword);
}

// A raw '?' is unknown and never counts as a change; only known bits that differ are counted.
FT8LDPCDecodeResult FT8LDPCDecoder::success(std::string codeword, std::string_view raw, int iterations)
{
    FT8LDPCDecodeResult result;
    result.status = FT8LDPCDecodeStatus::validated;
    result.iterations = iterations;
    for (size_t k = 0; k < raw.size() && k < codeword.size(); ++k) {
        if (raw[k] != '?' && raw[k] != codeword[k])
            ++result.changedKnownBitCount;
    }
    result.unknownRawBitCount = unknownCount(raw);
    result.validatedCodeword = std::move(codeword);
    return result;
}

std::optional<FT8LDPCDecodeResult> FT8LDPCDecoder::decode(std::string_view rawCodeword,
                                                          std::span<const double> bitEvidenceDB,
                                                          double channelScale)
{
    if (!usableInput(rawCodeword, bitEvidenceDB))
        return std::nullopt;
    // A channelScale outside 0.1 to 2.0 is treated as unusable input and gives nothing, not a
    // failure result.
    if (!std::isfinite(channelScale) || channelScale < 0.1 || channelScale > 2.0)
        return std::nullopt;

    FT8LDPCDecodeResult failure;
    failure.unknownRawBitCount = unknownCount(rawCodeword);

    // If fewer than 90 of the 174 bits carry at least 1 dB of evidence, the result is
    // insufficientEvidence rather than nothing.
    const auto usable = std::count_if(bitEvidenceDB.begin(), bitEvidenceDB.end(),
                                      [](double value) { return std::fabs(value) >= usableEvidenceDB; });
    if (usable < minimumUsableEvidence) {
        failure.status = FT8LDPCDecodeStatus::insufficientEvidence;
        return failure;
    }

    const CheckGraph& graph = checkGraph();
    DecoderState state;
    // For example, 30 dB at scale 0.4 gives 12, which is clamped to 10.
    for (int k = 0; k < codewordBitCount; ++k)
        state.channel[k] = std::clamp(bitEvidenceDB[k] * channelScale, -channelClamp, channelClamp);

    // Iteration 0: the plain hard decision may already be valid, and it is then reported with 0
    // iterations.
    hardDecide(state.channel, state.decisions);
    if (bitsAreValidCodeword(state.decisions)) {
        std::string codeword = codewordText(state.decisions);
        if (validates(codeword))
            return success(std::move(codeword), rawCodeword, 0);
    }

    // Before the first iteration, every edge carries its bit's channel value.
    for (int e = 0; e < checkEdgeCount; ++e)
        state.toCheck[e] = state.channel[graph.edgeBit[e]];

    for (int iteration = 1; iteration <= maximumIterations; ++iteration) {
        updateChecks(graph, state);
        updatePosteriors(graph, state);
        hardDecide(state.posterior, state.decisions);
        if (bitsAreValidCodeword(state.decisions)) {
            std::string codeword = codewordText(state.decisions);
            if (validates(codeword))
                return success(std::move(codeword), rawCodeword, iteration);
        }
        // Runs after the test, so its messages feed the next iteration.
        updateVariables(graph, state);
    }

    failure.status = FT8LDPCDecodeStatus::noCandidate;
    failure.iterations = maximumIterations;
    return failure;
}

} // namespace velmo
