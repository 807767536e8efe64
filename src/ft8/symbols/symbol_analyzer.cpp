/*
 * Demodulates the payload symbols of an FT8 or FT4 frame held in memory, using one template driven
 * by a per-mode traits struct. The traits supply counts, tone spacing, data-block starts, the Gray
 * table, the batched tone-power routine and the bit scorer. inspectPayload validates the input and
 * lists each payload symbol's frame index and sample offset. It measures every symbol's tone
 * powers in one call, then picks each symbol's strongest tone, that tone's margin over the
 * runner-up, its Gray bits and their dB evidence. A symbol below the minimum power gets '?' bits
 * and zero evidence, and the result must hold exactly 174 bits.
 */
#include "ft8/symbols/symbol_analyzer.h"
#include "ft8/audio/sample_rate.h"

#include "ft8/protocol/ft8_protocol_tables.h"
#include "ft8/symbols/bit_evidence.h"
#include "ft8/sync/ft4_sync_analyzer.h"
#include "ft8/sync/ft8_sync_analyzer.h"
#include "ft8/sync/sync_mode.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velmo
{
namespace
{

// FT8 traits: sample buffers of at most 15 s, and hard bits written into hardBits.
struct FT8Mode {
    static constexpr int tones = ft8Protocol.toneCount;
    static constexpr int bitsPerSymbol = ft8Protocol.bitsPerSymbol;
    static constexpr int symbolCount = ft8Protocol.symbolCount;
    static constexpr int payloadCount = ft8Protocol.dataSymbolCount;
    static constexpr double symbolSeconds = ft8Protocol.symbolSeconds;
    static constexpr double spacingHz = FT8SyncAnalyzer::toneSpacingHz;
    static constexpr double longestSeconds = 15;
    using Symbol = FT8PayloadSymbol;
    using Decisions = FT8SymbolDecisions;

    static std::span<const int> dataStarts() { return FT8ProtocolTables::shared().ft8DataStarts; }
    static const auto& gray() { return FT8BitEvidence::grayBits(); }
    static void powers(std::span<const float> samples, std::span<const std::size_t> starts, std::size_t count,
                       double base, double rate, std::array<double, tones>* out)
    {
        syncmode::tonePowersOfRuns<syncmode::FT8>(samples, starts, count, base, rate, out);
    }
    static auto scores(std::span<const double> powers, double minimum)
    {
        return FT8BitEvidence::scores(powers, minimum);
    }
    static std::string& bits(Decisions& d) { return d.hardBits; }
};

// FT4 traits: at most 7.5 s of samples, Gray bits read through FT4SymbolAnalyzer, and bits written
// into rawChannelBits.
struct FT4Mode {
    static constexpr int tones = ft4Protocol.toneCount;
    static constexpr int bitsPerSymbol = ft4Protocol.bitsPerSymbol;
    static constexpr int symbolCount = ft4Protocol.symbolCount;
    static constexpr int payloadCount = ft4Protocol.dataSymbolCount;
    static constexpr double symbolSeconds = ft4Protocol.symbolSeconds;
    static constexpr double spacingHz = FT4SyncAnalyzer::toneSpacingHz;
    static constexpr double longestSeconds = 7.5;
    using Symbol = FT4PayloadSymbol;
    using Decisions = FT4SymbolDecisions;

    static std::span<const int> dataStarts() { return FT8ProtocolTables::shared().ft4DataStarts; }
    static const auto& gray() { return FT4SymbolAnalyzer::grayBits(); }
    static void powers(std::span<const float> samples, std::span<const std::size_t> starts, std::size_t count,
                       double base, double rate, std::array<double, tones>* out)
    {
        syncmode::tonePowersOfRuns<syncmode::FT4>(samples, starts, count, base, rate, out);
    }
    static auto scores(std::span<const double> powers, double minimum)
    {
        return FT4BitEvidence::scores(powers, minimum);
    }
    static std::string& bits(Decisions& d) { return d.rawChannelBits; }
};

template <typename Mode>
std::optional<typename Mode::Decisions> inspectPayload(std::span<const float> samples, double rate,
                                                       double startSeconds, double base)
{
    if (!isSupportedSampleRate(rate))
        return std::nullopt;
    // The start is in seconds from the first sample and may not be negative; bases below 200 Hz
    // are refused.
    if (!std::isfinite(startSeconds) || startSeconds < 0 || !std::isfinite(base) || base < 200)
        return std::nullopt;
    // The top tone lies (tones − 1) spacings above the base and must stay below both Nyquist and
    // 4000 Hz.
    const double top = base + (Mode::tones - 1) * Mode::spacingHz;
    if (!(top < std::min(rate / 2, 4000.0)))
        return std::nullopt;
    // The cap is rounded up: 15 s at a rate of 12000 Hz allows 180000 samples.
    if (static_cast<double>(samples.size()) > std::ceil(Mode::longestSeconds * rate))
        return std::nullopt;
    if (!std::all_of(samples.begin(), samples.end(), [](float x) { return std::isfinite(x); }))
        return std::nullopt;

    // n is the symbol length in whole frames, so the frame fits only if symbolCount·n samples
    // follow startFrame.
    const long long n = std::llround(Mode::symbolSeconds * rate);
    const long long startFrame = std::llround(startSeconds * rate);
    if (n <= 0 || startFrame < 0 ||
        startFrame + Mode::symbolCount * n > static_cast<long long>(samples.size()))
        return std::nullopt;

    // One minimum serves both modes, taken for this symbol length. It is both the per-symbol
    // cutoff and the scorer's minimum.
    const double minimum = FT4SyncAnalyzer::minimumPower(n);
    typename Mode::Decisions decisions;
    decisions.startSeconds = startSeconds;
    decisions.baseFrequencyHz = base;
    // Channel is always 1 here; the file entries restore the candidate's channel with
    // withLocation.
    decisions.channelNumber = 1;
    std::string& bits = Mode::bits(decisions);
    decisions.symbols.reserve(Mode::payloadCount);
    // 174 is the codeword length checked at the end: FT8 has 58 symbols × 3 bits and FT4 has 87 ×
    // 2 bits.
    bits.reserve(174);
    decisions.bitEvidenceDB.reserve(174);

    // The payload positions in frame order: every data block, the sync (and FT4 ramp) symbols skipped.
    const int blockLength = FT8ProtocolTables::shared().dataBlockLength;
    std::array<int, Mode::payloadCount> symbolIndex{};
    std::array<std::size_t, Mode::payloadCount> runStarts{};
    // position counts payload symbols only, and blockLength splits it into a block and an offset.
    // With a block length of 29, position 30 is offset 1 of block 1.
    for (int position = 0; position < Mode::payloadCount; ++position) {
        const int i =
            Mode::dataStarts()[static_cast<std::size_t>(position / blockLength)] + position % blockLength;
        symbolIndex[static_cast<std::size_t>(position)] = i;
        // Each run starts at startFrame plus the symbol's frame index times n, so the sync symbols
        // between blocks are stepped over.
        runStarts[static_cast<std::size_t>(position)] = static_cast<std::size_t>(startFrame + i * n);
    }
    std::array<std::array<double, Mode::tones>, Mode::payloadCount> allPowers;
    // Every payload run is measured in one call, which fills one tone-power array per position in
    // the same order.
    Mode::powers(samples, runStarts, static_cast<std::size_t>(n), base, rate, allPowers.data());
    for (int position = 0; position < Mode::payloadCount; ++position) {
        const int i = symbolIndex[static_cast<std::size_t>(position)];
        const auto& p = allPowers[static_cast<std::size_t>(position)];
        const auto strongest = std::max_element(p.begin(), p.end()); // the lowest tone of equal powers
        // The negated comparison also sends a NaN strongest power to the unmeasured branch.
        if (!(*strongest >= minimum)) {
            // Unmeasured symbols still fill their slots, with '?' per bit and 0 dB evidence, so
            // later symbols keep their bit positions.
            decisions.symbols.push_back({i, std::nullopt, std::nullopt});
            bits.append(Mode::bitsPerSymbol, '?');
            decisions.bitEvidenceDB.insert(decisions.bitEvidenceDB.end(), Mode::bitsPerSymbol, 0.0);
            continue;
        }
        const int tone = static_cast<int>(strongest - p.begin());
        // next starts at 0, so when every other tone reads zero the margin is strongest over
        // 1e-18. A strongest power of 1 gives 180 dB.
        double next = 0;
        for (int k = 0; k < Mode::tones; ++k)
            if (k != tone)
                next = std::max(next, p[k]);
        const auto evidence = Mode::scores(p, minimum);
        // If the scorer refuses a symbol that passed the minimum, the whole inspection yields
        // nothing rather than a partial result.
        if (!evidence)
            return std::nullopt;
        // Powers 4 and 1 give a margin of about 6.02 dB.
        decisions.symbols.push_back({i, tone, 10.0 * std::log10((*strongest + 1e-18) / (next + 1e-18))});
        // The tone's Gray string is its hard decision, appended most significant bit first.
        bits += Mode::gray()[tone];
        decisions.bitEvidenceDB.insert(decisions.bitEvidenceDB.end(), evidence->begin(), evidence->end());
    }
    if (decisions.symbols.size() != Mode::payloadCount || bits.size() != 174 ||
        decisions.bitEvidenceDB.size() != 174)
        return std::nullopt;
    return decisions;
}

} // namespace

// Reads the same shared FT4 table that FT4BitEvidence::grayBits returns.
const std::array<std::string, 4>& FT4SymbolAnalyzer::grayBits()
{
    return FT8ProtocolTables::shared().ft4GrayBits;
}

std::optional<FT8SymbolDecisions> FT8SymbolAnalyzer::inspect(std::span<const float> samples,
                                                             double sampleRate, double startSeconds,
                                                             double baseFrequencyHz)
{
    // startSeconds is measured from samples' first element, not from the file.
    return inspectPayload<FT8Mode>(samples, sampleRate, startSeconds, baseFrequencyHz);
}

std::optional<FT4SymbolDecisions> FT4SymbolAnalyzer::inspect(std::span<const float> samples,
                                                             double sampleRate, double startSeconds,
                                                             double baseFrequencyHz)
{
    return inspectPayload<FT4Mode>(samples, sampleRate, startSeconds, baseFrequencyHz);
}

} // namespace velmo
