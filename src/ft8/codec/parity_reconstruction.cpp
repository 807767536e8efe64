/*
 * Recovers a codeword from the hard decisions on its 83 parity bits alone by solving a linear
 * system over GF(2) for the 91 information bits. The system joins the generator equations to 14
 * equations that tie each CRC bit to the message bits feeding it. It is reduced once, on first
 * use, into rows that say which original equations sum to each information bit, plus six left-over
 * rows whose sums must be even. reconstructFromParity solves the system for the received parity
 * bits and for each single flip of one of them. It then scores every candidate that passes the
 * codeword checks against the bit evidence, and accepts the best only when it clearly dominates.
 */
#include "ft8/codec/ldpc_decoder.h"

#include "ft8/codec/ft8_crc14.h"
#include "ft8/codec/ft8_ldpc_parity.h"
#include "ft8/codec/ldpc_decoder_tables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace velmo
{

namespace
{

// 14 here, matching rows 83-96 of the mask table.
constexpr int crcBitCount = informationBitCount - messageBitCount;
constexpr int equationCount = checkCount + crcBitCount; // 97
// A parity bit counts as strong when the magnitude of its evidence reaches this many dB; at least
// minimumStrongParityBits of the 83 must be strong.
constexpr double strongParityEvidenceDB = 3.0;
constexpr int minimumStrongParityBits = 60;
// Both shares are of the total evidence magnitude: the best score must reach three quarters of it
// and beat the runner-up by a tenth of it.
constexpr double minimumScoreShare = 0.75;
constexpr double minimumLeadShare = 0.1;
// Largest number of known received bits the accepted codeword may differ from, as counted by
// success.
constexpr int maximumChangedKnownBits = 32;

// A set of up to 128 positions held as two words: positions 0-63 in low, 64-127 in high.
struct BitSet128 {
    std::uint64_t low = 0;
    std::uint64_t high = 0;

    // k must lie in 0-127 for has, set and flip alike.
    bool has(int k) const { return k < 64 ? (low >> k) & 1 : (high >> (k - 64)) & 1; }
    void set(int k)
    {
        if (k < 64)
            low |= std::uint64_t{1} << k;
        else
            high |= std::uint64_t{1} << (k - 64);
    }
    void flip(int k)
    {
        if (k < 64)
            low ^= std::uint64_t{1} << k;
        else
            high ^= std::uint64_t{1} << (k - 64);
    }
    // Addition over GF(2): exclusive-or of both words, so adding the same set twice restores the
    // original.
    void add(const BitSet128& other)
    {
        low ^= other.low;
        high ^= other.high;
    }
    bool empty() const { return low == 0 && high == 0; }
    // Dot product over GF(2): 1 when the two sets share an odd number of positions, e.g. {0,3,70}
    // with {3,70} shares two and gives 0.
    int parityWith(const BitSet128& other) const
    {
        return (std::popcount(low & other.low) + std::popcount(high & other.high)) & 1;
    }
};

// One equation over the information bits. The right-hand side of a trial is the exclusive-or of the
// right-hand sides of the original equations named in `combination`.
struct ReconstructionRow {
    // mask holds the information bits the equation still involves; combination holds the indices
    // of the original equations summed into it.
    BitSet128 mask;
    BitSet128 combination;
};

struct ReconstructionTables {
    std::array<BitSet128, checkCount> generator;
    // The equations after elimination: row i < 91 holds information bit i alone, rows 91-96 must
    // reduce to nothing. The masks never depend on the received bits, so this is done once.
    std::array<ReconstructionRow, equationCount> reduced;
    // Cleared when some information bit finds no pivot row; the reduction then stops early and no
    // trial is attempted.
    bool solvable = true;
};

// Rows 0-82: the generator equations (their right-hand side is the received parity bit).
// Rows 83-96: CRC bit b (codeword bit 77 + b) plus the message bits that feed it, summing to 0.
std::array<BitSet128, equationCount> reconstructionMasks()
{
    std::array<BitSet128, equationCount> masks{};
    const auto& rows = FT8LDPCParity::generatorRows();
    // Row r gets bit j for each '1' in generator row r; its right-hand side, received parity bit
    // r, is supplied per trial.
    for (int r = 0; r < checkCount; ++r) {
        for (int j = 0; j < informationBitCount; ++j) {
            if (rows[r][j] == '1')
                masks[r].set(j);
        }
    }
    for (int b = 0; b < crcBitCount; ++b)
        masks[checkCount + b].set(messageBitCount + b);
    // Each CRC column is the CRC of a message with only bit i set. Equation b reads the 14-bit
    // value most significant bit first, so b = 0 reads bit 13. A failed calculation contributes
    // nothing.
    for (int i = 0; i < messageBitCount; ++i) {
        std::string message(messageBitCount, '0');
        message[i] = '1';
        const std::uint16_t contribution = FT8CRC14::calculate(message).value_or(0);
        for (int b = 0; b < crcBitCount; ++b) {
            if ((contribution >> (crcBitCount - 1 - b)) & 1)
                masks[checkCount + b].set(i);
        }
    }
    return masks;
}

ReconstructionTables buildTables()
{
    ReconstructionTables tables;
    const auto masks = reconstructionMasks();
    for (int r = 0; r < checkCount; ++r)
        tables.generator[r] = masks[r];
    auto& rows = tables.reduced;
    for (int i = 0; i < equationCount; ++i) {
        rows[i].mask = masks[i];
        // Each row starts as its own single original equation, so combination records every later
        // row addition.
        rows[i].combination.set(i);
    }
    // Gauss-Jordan elimination: for column c, take the first row at or below c holding bit c and
    // swap it into place. Then clear bit c from every other row, above and below, so row c ends
    // holding bit c alone.
    for (int c = 0; c < informationBitCount; ++c) {
        int pivot = c;
        while (pivot < equationCount && !rows[pivot].mask.has(c))
            ++pivot;
        // No row holds column c, so information bit c is not fixed by the equations.
        if (pivot == equationCount) {
            tables.solvable = false;
            return tables;
        }
        std::swap(rows[c], rows[pivot]);
        for (int i = 0; i < equationCount; ++i) {
            if (i != c && rows[i].mask.has(c)) {
                rows[i].mask.add(rows[c].mask);
                rows[i].combination.add(rows[c].combination);
            }
        }
    }
    return tables;
}

const ReconstructionTables& reconstructionTables()
{
    // Built on first call; the language runs static initialisation once even with concurrent
    // callers.
    static const ReconstructionTables tables = buildTables();
    return tables;
}

// Solves one trial; nothing when the equations contradict each other.
std::optional<CodewordBits> solveTrial(const ReconstructionTables& tables, const BitSet128& rightHandSides)
{
    // Rows 91-96 read 0 = sum of their combined right-hand sides. An odd sum means no information
    // bits satisfy both the given parity and a matching CRC.
    for (int i = informationBitCount; i < equationCount; ++i) {
        if (!tables.reduced[i].mask.empty() || tables.reduced[i].combination.parityWith(rightHandSides))
            return std::nullopt;
    }
    CodewordBits bits{};
    BitSet128 information;
    for (int i = 0; i < informationBitCount; ++i) {
        // Information bit i is the exclusive-or of the right-hand sides named by row i's
        // combination.
        bits[i] = static_cast<std::uint8_t>(tables.reduced[i].combination.parityWith(rightHandSides));
        if (bits[i])
            information.set(i);
    }
    // Parity bits are recomputed from the solved information bits rather than copied from the
    // input, so they agree with the generator even where the trial's right-hand side differs.
    for (int r = 0; r < checkCount; ++r)
        bits[informationBitCount + r] =
            static_cast<std::uint8_t>(tables.generator[r].parityWith(information));
    return bits;
}

struct ScoredCandidate {
    std::string codeword;
    double score = 0;
};

} // namespace

std::optional<FT8LDPCDecodeResult>
FT8LDPCDecoder::reconstructFromParity(std::string_view rawCodeword, std::span<const double> bitEvidenceDB)
{
    if (!usableInput(rawCodeword, bitEvidenceDB))
        return std::nullopt;
    // A '?' would leave a right-hand side unknown, so reconstruction is refused outright.
    int strongParity = 0;
    for (int k = informationBitCount; k < codewordBitCount; ++k) {
        if (rawCodeword[k] == '?')
            return std::nullopt;
        if (std::fabs(bitEvidenceDB[k]) >= strongParityEvidenceDB)
            ++strongParity;
    }
    // E.g. 59 strong bits out of 83 is refused.
    if (strongParity < minimumStrongParityBits)
        return std::nullopt;
    double total = 0;
    for (double value : bitEvidenceDB)
        total += std::fabs(value);
    // Also rejects a NaN total, since any comparison with NaN is false.
    if (!(total > 0))
        return std::nullopt;

    const ReconstructionTables& tables = reconstructionTables();
    if (!tables.solvable)
        return std::nullopt;

    // Only bits 0-82 are ever set, so the CRC equations 83-96 keep a right-hand side of 0.
    BitSet128 received;
    for (int r = 0; r < checkCount; ++r) {
        if (rawCodeword[informationBitCount + r] == '1')
            received.set(r);
    }

    std::vector<ScoredCandidate> kept;
    // Trial -1 solves the parity as received; trials 0-82 each flip one parity bit, giving 84
    // attempts.
    for (int trial = -1; trial < checkCount; ++trial) {
        BitSet128 rightHandSides = received;
        if (trial >= 0)
            rightHandSides.flip(trial);
        const auto bits = solveTrial(tables, rightHandSides);
        if (!bits || !bitsAreValidCodeword(*bits))
            continue;
        std::string codeword = codewordText(*bits);
        if (!validates(codeword))
            continue;
        double score = 0;
        // Evidence counts for the candidate when its bit is 0 and against it when 1, so positive
        // values favour 0. A candidate agreeing with every sign scores exactly total.
        for (int k = 0; k < codewordBitCount; ++k)
            score += (*bits)[k] ? -bitEvidenceDB[k] : bitEvidenceDB[k];
        kept.push_back({std::move(codeword), score});
    }
    if (kept.empty())
        return std::nullopt;
    // Highest score first; the sort is stable, so equal scores keep trial order with the unflipped
    // trial ahead.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const ScoredCandidate& a, const ScoredCandidate& b) { return a.score > b.score; });

    const double best = kept[0].score;
    // E.g. with a total of 200, a best of 160 gives 0.8 and passes, but a runner-up at 145 leaves
    // a lead of 15/200 = 0.075 and the decode is refused. Two trials giving the same codeword
    // score alike, so they also fail the lead test.
    if (best / total < minimumScoreShare)
        return std::nullopt;
    if (kept.size() > 1 && (best - kept[1].score) / total < minimumLeadShare)
        return std::nullopt;
    auto result = success(std::move(kept[0].codeword), rawCodeword, 0);
    if (result.changedKnownBitCount > maximumChangedKnownBits)
        return std::nullopt;
    return result;
}

} // namespace velmo
