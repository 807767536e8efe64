#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmo
{

enum class FT8SingleBitRepairStatus { unavailable, alreadyValid, uniqueCandidate, noCandidate, ambiguous };

struct FT8SingleBitRepairResult {
    FT8SingleBitRepairStatus status = FT8SingleBitRepairStatus::unavailable;
    std::optional<int> changedBitIndex;
    std::optional<std::string> validatedCodeword;
    int candidateCount = 0;

    bool operator==(const FT8SingleBitRepairResult&) const = default;
};

// Diagnostic: which single change of the hard decisions, if any, gives a valid codeword.
class FT8SingleBitRepair
{
  public:
    FT8SingleBitRepair() = delete;

    // Nothing unless the text is 174 characters of "0", "1" and "?".
    static std::optional<FT8SingleBitRepairResult> inspect(std::string_view rawCodeword);
};

} // namespace velmo
