#pragma once

#include "ft8/batch/ft8_candidate_batch.h"
#include "ft8/sync/ft8_sync_search.h"

#include <vector>

namespace velmo
{

// The decoded signals worth subtracting from one segment, at most four: first up to two strong decodes
// that sit 3.125 to 12.5 Hz and at most 0.4 s from a candidate that looked real but did not decode, then
// very strong decodes (every sync symbol matching, 20 dB or more) with a codeword not yet chosen.
std::vector<FT8ValidatedCandidate> chooseFT8Interferers(const FT8SyncSearchSummary& search,
                                                        const FT8CandidateBatchSummary& initial,
                                                        double segmentStart);

} // namespace velmo
