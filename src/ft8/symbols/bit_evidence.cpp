/*
 * Turns one symbol's measured tone powers into soft evidence for each bit, using one template for
 * FT8 (8 tones, 3 bits) and FT4 (4 tones, 2 bits). Each mode passes in its Gray table from the
 * shared protocol tables. For each bit, the template compares the strongest tone whose Gray code
 * holds a 0 there with the strongest whose code holds a 1, so a positive dB value favours 0. The
 * file also counts weak bits for the decision structs.
 */
#include "ft8/symbols/bit_evidence.h"

#include "ft8/protocol/ft8_protocol_tables.h"
#include "ft8/symbols/payload_symbols.h"

#include <algorithm>
#include <cmath>

namespace velmo
{
namespace
{

template <std::size_t Tones, std::size_t Bits>
std::optional<std::array<double, Bits>> scoreBits(std::span<const double> powers, double minimumPower,
                                                  const std::array<std::string, Tones>& gray)
{
    // Refuses rather than guesses: a wrong tone count, a minimum that is not finite and positive,
    // any negative or non-finite power, or a strongest tone under the minimum all yield nothing.
    if (powers.size() != Tones || !std::isfinite(minimumPower) || !(minimumPower > 0))
        return std::nullopt;
    if (!std::all_of(powers.begin(), powers.end(), [](double p) { return std::isfinite(p) && p >= 0; }))
        return std::nullopt;
    const double largest = *std::max_element(powers.begin(), powers.end());
    if (!(largest >= minimumPower))
        return std::nullopt;
    // A floor keeps a bit whose tones all read zero from an infinite ratio.
    const double floor = std::max({minimumPower * 0.001, largest * 1e-9, 1e-18});
    std::array<double, Bits> out{};
    for (std::size_t b = 0; b < Bits; ++b) {
        double best0 = 0, best1 = 0;
        for (std::size_t t = 0; t < Tones; ++t) {
            // Character b of tone t's Gray string decides which side that tone's power joins, with
            // bits taken most significant first.
            double& best = gray[t][b] == '0' ? best0 : best1;
            best = std::max(best, powers[t]);
        }
        // Example: best0 = 100 and best1 = 1, with a negligible floor, give 10·log10(100) = 20 dB.
        // A ratio above about 251 would pass 24 dB and is clamped.
        out[b] = std::clamp(10.0 * std::log10((best0 + floor) / (best1 + floor)), -24.0, 24.0);
    }
    return out;
}

} // namespace

namespace symbolcounts
{

int weakBits(const std::vector<double>& evidence)
{
    // Evidence within 3 dB of zero either way counts as weak, so the 0 dB entries of unmeasured
    // symbols count too.
    return static_cast<int>(
        std::count_if(evidence.begin(), evidence.end(), [](double e) { return std::abs(e) < 3; }));
}

} // namespace symbolcounts

const std::array<std::string, 8>& FT8BitEvidence::grayBits()
{
    return FT8ProtocolTables::shared().ft8GrayBits;
}

const std::array<std::string, 4>& FT4BitEvidence::grayBits()
{
    return FT8ProtocolTables::shared().ft4GrayBits;
}

std::optional<std::array<double, 3>> FT8BitEvidence::scores(std::span<const double> tonePowers,
                                                            double minimumPower)
{
    return scoreBits<8, 3>(tonePowers, minimumPower, grayBits());
}

std::optional<std::array<double, 2>> FT4BitEvidence::scores(std::span<const double> tonePowers,
                                                            double minimumPower)
{
    return scoreBits<4, 2>(tonePowers, minimumPower, grayBits());
}

} // namespace velmo
