#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmo
{

enum class FT8LDPCDecodeStatus { insufficientEvidence, validated, noCandidate };

struct FT8LDPCDecodeResult {
    FT8LDPCDecodeStatus status = FT8LDPCDecodeStatus::noCandidate;
    int iterations = 0;
    int changedKnownBitCount = 0;
    int unknownRawBitCount = 0;
    std::optional<std::string> validatedCodeword;

    bool operator==(const FT8LDPCDecodeResult&) const = default;
};

// Corrects a soft codeword of the (174,91) code into a valid one (parity and CRC-14 both pass).
// Evidence is in dB per codeword bit, positive favouring "0".
class FT8LDPCDecoder
{
  public:
    FT8LDPCDecoder() = delete;

    static constexpr int maximumIterations = 30;

    // The 83 parity-check equations, each the codeword bit indices it joins.
    static const std::vector<std::vector<int>>& checkRows();

    // Normalised min-sum belief propagation. Nothing for unusable input.
    static std::optional<FT8LDPCDecodeResult>
    decode(std::string_view rawCodeword, std::span<const double> bitEvidenceDB, double channelScale = 0.4);

    // Solves the information bits from the received parity bits and the CRC, allowing one wrong
    // parity bit; a result only when the evidence clearly prefers one candidate.
    static std::optional<FT8LDPCDecodeResult> reconstructFromParity(std::string_view rawCodeword,
                                                                    std::span<const double> bitEvidenceDB);

  private:
    static bool usableInput(std::string_view rawCodeword, std::span<const double> bitEvidenceDB);
    static int unknownCount(std::string_view rawCodeword);
    static bool validates(const std::string& codeword);
    static FT8LDPCDecodeResult success(std::string codeword, std::string_view raw, int iterations);
};

} // namespace velmo
