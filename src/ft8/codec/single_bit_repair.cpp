/*
 * Checks the hard decisions as given, then each of the 174 single-bit flips, for a valid codeword.
 * It reports whether none, exactly one or several flips work.
 */
#include "ft8/codec/single_bit_repair.h"

#include "ft8/codec/ft8_codeword_text.h"
#include "ft8/codec/ldpc_decoder_tables.h"

#include <algorithm>

namespace velmo
{

std::optional<FT8SingleBitRepairResult> FT8SingleBitRepair::inspect(std::string_view rawCodeword)
{
    if (!isCodewordText(rawCodeword, codewordBitCount))
        return std::nullopt;
    FT8SingleBitRepairResult result;
    // Text containing a '?' gets a result left at unavailable with no candidates, not nothing.
    if (std::find(rawCodeword.begin(), rawCodeword.end(), '?') != rawCodeword.end())
        return result;
    if (isValidCodeword(rawCodeword)) {
        result.status = FT8SingleBitRepairStatus::alreadyValid;
        result.validatedCodeword = std::string(rawCodeword);
        result.candidateCount = 1;
        return result;
    }

    std::string trial(rawCodeword);
    int count = 0;
    int firstIndex = -1;
    // Each flip is undone before the next, so every trial differs from the input in one position
    // only; only the first hit's index is kept.
    for (int k = 0; k < codewordBitCount; ++k) {
        trial[k] = trial[k] == '0' ? '1' : '0';
        if (isValidCodeword(trial)) {
            if (count++ == 0)
                firstIndex = k;
        }
        trial[k] = rawCodeword[k];
    }

    if (count == 0) {
        result.status = FT8SingleBitRepairStatus::noCandidate;
    } else if (count == 1) {
        result.status = FT8SingleBitRepairStatus::uniqueCandidate;
        result.changedBitIndex = firstIndex;
        trial[firstIndex] = trial[firstIndex] == '0' ? '1' : '0';
        result.validatedCodeword = trial;
        result.candidateCount = 1;
    } else {
        // When several flips work, only their count is reported, with no index or codeword.
        result.status = FT8SingleBitRepairStatus::ambiguous;
        result.candidateCount = count;
    }
    return result;
}

} // namespace velmo
