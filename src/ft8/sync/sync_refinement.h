#pragma once

#include "ft8/sync/coarse_candidates.h"
#include "ft8/sync/sync_result.h"

#include <optional>
#include <span>
#include <vector>

namespace velmo
{

namespace ft8sync
{

// The best of the analyses at start t0 + {-0.02, 0, +0.02} s and base B + {-3.125, -1.5625, 0, 1.5625,
// 3.125} Hz over a 12,000 Hz signal that already passed samplesAccepted: the same result as calling
// FT8SyncAnalyzer::analyze for each in that order and keeping the first of the best.
std::optional<FT8SyncResult> refine(std::span<const float> signal, double t0, double base);

// refine for each grid hit (t0 = startFrame / 12,000, B = baseHz), in the hits' order. A tone power of a
// symbol run that another hit of the same signal already measured is taken from it, not measured again.
std::vector<std::optional<FT8SyncResult>> refineAll(std::span<const float> signal,
                                                    std::span<const CoarseCandidate> hits);

} // namespace ft8sync

namespace ft4sync
{

// The same for FT4: starts t0 + {-0.012, 0, +0.012} s, bases B + {-5.208333333, 0, +5.208333333} Hz.
std::optional<FT4SyncResult> refine(std::span<const float> signal, double t0, double base);
std::vector<std::optional<FT4SyncResult>> refineAll(std::span<const float> signal,
                                                    std::span<const CoarseCandidate> hits);

} // namespace ft4sync

} // namespace velmo
