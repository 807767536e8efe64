#pragma once

// Running counts of one sync analysis. The analysers and the search's refinement share it so that both
// reach the same figures, bit for bit.

#include <algorithm>
#include <cmath>
#include <optional>

namespace velmo
{

struct SyncTally {
    int evaluated = 0;
    int matching = 0;
    double advantageSum = 0;

    // One sync symbol's tone powers p[0..tones) with its expected tone; below the minimum it counts nowhere.
    void add(const double* p, int tones, int expected, double minimumPower)
    {
        const double largest = *std::max_element(p, p + tones);
        if (!(largest >= minimumPower))
            return;
        ++evaluated;
        double strongestOther = 0, sum = 0;
        for (int k = 0; k < tones; ++k) {
            sum += p[k];
            if (k != expected)
                strongestOther = std::max(strongestOther, p[k]);
        }
        if (p[expected] > strongestOther)
            ++matching;
        advantageSum +=
            10.0 * std::log10((p[expected] + 1e-18) / ((sum - p[expected]) / (tones - 1) + 1e-18));
    }

    std::optional<double> meanAdvantage() const
    {
        if (evaluated == 0)
            return std::nullopt;
        return advantageSum / evaluated;
    }
};

} // namespace velmo
