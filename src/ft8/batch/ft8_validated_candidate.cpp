/*
 * Turns the two recovery flags of a validated candidate into a display label and into a report
 * code.
 */
#include "ft8/batch/ft8_validated_candidate.h"

namespace velmo
{

std::optional<std::string> FT8ValidatedCandidate::recoveryLabel() const
{
    // Both functions test the flags in the same order, combined case first, so a candidate's label
    // and code always name the same recovery.
    if (usedInterferenceCancellation && usedParityReconstruction)
        return "Interference + parity recovery";
    if (usedInterferenceCancellation)
        return "Interference recovery";
    if (usedParityReconstruction)
        return "Parity recovery";
    return std::nullopt;
}

std::optional<std::string> FT8ValidatedCandidate::recoveryCode() const
{
    if (usedInterferenceCancellation && usedParityReconstruction)
        return "interference-cancellation+parity-reconstruction";
    if (usedInterferenceCancellation)
        return "interference-cancellation";
    if (usedParityReconstruction)
        return "parity-reconstruction";
    return std::nullopt;
}

} // namespace velmo
