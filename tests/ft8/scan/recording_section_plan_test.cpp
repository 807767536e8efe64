/*
 * Checks, from a table, the section start times in seconds that RecordingSectionPlan returns for a
 * frame count and a sample rate: how many sections there are, that the first starts at 0, and
 * where the last starts, for FT8 sections 15 s apart and FT4 sections 7.5 s apart.
 */
#include "ft8/scan/recording_section_plan.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmo
{
namespace
{

struct PlanCase {
    const char* mode;
    double seconds;
    double sampleRate;
    size_t sections;
    double lastStart;
};

TEST(RecordingSectionPlan, PlansSectionsTheSearchAccepts)
{
    // A section needs 12.64 s of FT8 or 5.04 s of FT4, so 27.64 s holds a second FT8 section at 15
    // s (15 + 12.64). 600 s gives 40 FT8 starts, the last at 39 × 15 = 585.
    const PlanCase cases[] = {
        {"FT8", 12.64, 12000, 1, 0},
        {"FT8", 12.63, 12000, 0, 0},
        {"FT8", 27.63, 12000, 1, 0},
        {"FT8", 27.64, 12000, 2, 15},
        {"FT8", 30, 12000, 2, 15},
        {"FT8", 600, 48000, 40, 585},
        {"FT8", 27.64, 44100, 2, 15},
        // One frame short of a whole transmission in the second section: a tolerance in seconds
        // would plan it and the search would then refuse it.
        {"FT8", 27.639995, 192000, 1, 0},
        {"FT4", 5.04, 12000, 1, 0},
        {"FT4", 5.03, 12000, 0, 0},
        {"FT4", 12.54, 12000, 2, 7.5},
        {"FT4", 600, 8000, 80, 592.5},
        {"FT4", 12.539995, 192000, 1, 0},
    };
    for (const PlanCase& c : cases) {
        const RecordingSectionPlan plan =
            std::string(c.mode) == "FT8" ? RecordingSectionPlan::ft8() : RecordingSectionPlan::ft4();
        // The 1e-6 keeps a product such as 27.64 × 12000 from landing just below a whole number
        // and losing a frame; 27.639995 × 192000 = 5306879.04 still floors one frame short.
        const auto frames = static_cast<std::int64_t>(std::floor(c.seconds * c.sampleRate + 1e-6));
        const std::vector<double> starts = plan.starts(frames, c.sampleRate);
        ASSERT_EQ(starts.size(), c.sections) << c.mode << " " << c.seconds << " s at " << c.sampleRate;
        if (!starts.empty()) {
            EXPECT_EQ(starts.back(), c.lastStart) << c.mode << " " << c.seconds;
            EXPECT_EQ(starts.front(), 0);
        }
    }
}

} // namespace
} // namespace velmo
