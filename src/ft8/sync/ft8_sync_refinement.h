#pragma once

#include "ft8/sync/sync_result.h"

#include <optional>
#include <span>

namespace velmo::ft8sync
{

// The best of the analyses at start t0 + {-0.02, 0, +0.02} s and base B + {-3.125, -1.5625, 0, 1.5625,
// 3.125} Hz over a 12,000 Hz signal that already passed samplesAccepted: the same results as calling
// FT8SyncAnalyzer::analyze for each, but each symbol run is read once for all five bases and a tone
// frequency shared by two bases is measured once.
std::optional<FT8SyncResult> refine(std::span<const float> signal, double t0, double base);

} // namespace velmo::ft8sync
