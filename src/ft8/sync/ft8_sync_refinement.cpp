/*
 * Refines one coarse FT8 hit by analysing a 3 × 5 grid of start and base offsets around it and
 * returning the best cell by ranksBefore. First the validity of each cell is decided. Next the
 * distinct Goertzel coefficients of the bases in use are gathered. Each Costas symbol run is then
 * measured once per start for all of those tones, and each valid base's eight powers are picked
 * out and tallied with SyncTally.
 */
#include "ft8/sync/ft8_sync_refinement.h"

#include "ft8/sync/ft8_sync_analyzer.h"
#include "ft8/sync/goertzel.h"
#include "ft8/sync/sync_tally.h"

#include <algorithm>
#include <cmath>

namespace velmo::ft8sync
{

std::optional<FT8SyncResult> refine(std::span<const float> signal, double t0, double base)
{
    constexpr double rate = 12000;
    constexpr double timeOffsets[3] = {-0.02, 0, 0.02};
    constexpr double frequencyOffsets[5] = {-3.125, -1.5625, 0, 1.5625, 3.125};
    // The rate is fixed at 12000 Hz, so n and every frame offset assume a signal already resampled
    // to that rate.
    const long long n = std::llround(FT8SyncAnalyzer::symbolSeconds * rate);
    const auto count = static_cast<long long>(signal.size());

    double bases[5];
    bool valid[3][5] = {};
    long long startFrames[3] = {};
    bool baseUsed[5] = {};
    for (int t = 0; t < 3; ++t) {
        const double start = t0 + timeOffsets[t];
        startFrames[t] = std::llround(start * rate);
        for (int d = 0; d < 5; ++d) {
            bases[d] = base + frequencyOffsets[d];
            // A cell is used only if the analyser accepts its position and all symbolCount × n
            // frames from the rounded start lie inside the signal.
            valid[t][d] = positionAccepted(signal.size(), rate, start, bases[d]) && startFrames[t] >= 0 &&
                          startFrames[t] + FT8SyncAnalyzer::symbolCount * n <= count;
            // A base's coefficients are computed only if it is valid at one or more starts.
            baseUsed[d] = baseUsed[d] || valid[t][d];
        }
    }

    // Distinct coefficients of the bases in use, and where each base's tones find theirs.
    double coefficients[40];
    // toneSlot[d][k] gives the index in coefficients, and so in powers, of tone k of base d.
    int toneSlot[5][8] = {};
    int distinct = 0;
    for (int d = 0; d < 5; ++d) {
        if (!baseUsed[d])
            continue;
        for (int k = 0; k < 8; ++k) {
            const double c = goertzel::coefficient(bases[d] + FT8SyncAnalyzer::toneSpacingHz * k, rate);
            // Matching uses exact equality. Bases whose tone ladders overlap reuse slots, so
            // distinct is at most 5 × 8 = 40, the size of coefficients and powers.
            const auto found = std::find(coefficients, coefficients + distinct, c);
            toneSlot[d][k] = static_cast<int>(found - coefficients);
            if (found == coefficients + distinct)
                coefficients[distinct++] = c;
        }
    }

    const double minimum = FT8SyncAnalyzer::minimumPower(n);
    const auto& costas = FT8SyncAnalyzer::costasTones();
    std::optional<FT8SyncResult> best;
    for (int t = 0; t < 3; ++t) {
        // Skips a start with no valid cell. Its start frame may lie outside the signal, and no
        // read may be made there.
        if (std::none_of(valid[t], valid[t] + 5, [](bool v) { return v; }))
            continue;
        SyncTally tallies[5];
        for (int block : FT8SyncAnalyzer::costasStarts()) {
            for (int i = 0; i < 7; ++i) {
                double powers[40];
                // Measures every distinct tone over the n frames of symbol i of this Costas block,
                // counted from the start frame.
                goertzel::powers(signal.data() + startFrames[t] + (block + i) * n,
                                 static_cast<std::size_t>(n), coefficients,
                                 static_cast<std::size_t>(distinct), powers);
                for (int d = 0; d < 5; ++d) {
                    if (!valid[t][d])
                        continue;
                    double p[8];
                    for (int k = 0; k < 8; ++k)
                        p[k] = powers[toneSlot[d][k]];
                    // Tallies base d's eight powers against the expected Costas tone of symbol i.
                    // A symbol whose power is below minimum counts as not measured.
                    tallies[d].add(p, 8, costas[i], minimum);
                }
            }
        }
        for (int d = 0; d < 5; ++d) {
            if (!valid[t][d])
                continue;
            FT8SyncResult result;
            // The reported start is the unrounded t0 plus the offset, not startFrames divided by
            // the rate.
            result.startSeconds = t0 + timeOffsets[t];
            result.baseFrequencyHz = bases[d];
            result.channelNumber = 1;
            result.evaluatedSymbols = tallies[d].evaluated;
            result.matchingSymbols = tallies[d].matching;
            result.meanExpectedAdvantageDB = tallies[d].meanAdvantage();
            // A later cell replaces best only when ranksBefore puts it first.
            if (!best || ranksBefore(result, *best))
                best = result;
        }
    }
    // Absent only when no cell at any start was valid.
    return best;
}

} // namespace velmo::ft8sync
