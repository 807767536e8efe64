#pragma once

#include <cstdint>
#include <vector>

namespace velmo
{

// The fixed grid of sections a whole-recording scan reads: starts i × step from the beginning of the file,
// kept while the segment search would accept them. The test is the search's own, in whole frames, so a
// planned section is never refused by the search it was planned for.
struct RecordingSectionPlan {
    double sectionSeconds = 0;     // grid step
    double maximumReadSeconds = 0; // the most audio the search reads from a start
    double transmissionSeconds = 0;
    int maximumSections = 0;

    static RecordingSectionPlan ft8();
    static RecordingSectionPlan ft4();

    // Whether the search would accept a segment starting here in a file of `frames` at `sampleRate`.
    bool acceptsStart(double startSeconds, std::int64_t frames, double sampleRate) const;

    // The planned starts, ascending; empty when not even the first section fits.
    std::vector<double> starts(std::int64_t frames, double sampleRate) const;
};

} // namespace velmo
