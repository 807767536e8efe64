#include "ft8/sync/goertzel.h"

#include <algorithm>
#include <utility>

namespace velmo::goertzel
{
namespace portable
{
#include "ft8/sync/goertzel_kernel.inc"
} // namespace portable

// The same kernel with AVX2 lanes, chosen at run time. FMA stays off, so the results are identical.
#pragma GCC push_options
#pragma GCC target("avx2")
namespace wide
{
#include "ft8/sync/goertzel_kernel.inc"
} // namespace wide
#pragma GCC pop_options

void powers(const float* samples, std::size_t count, const double* c, std::size_t tones, double* out,
            Kernel kernel)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    // Nine groups take the 33 distinct tones of one FT8 refinement step in a single pass; the few values
    // that do not fit in registers cost less than a second pass over the samples.
    if (kernel == Kernel::wide && avx2)
        wide::runAll<9>(samples, count, c, tones, out);
    else
        portable::runAll<3>(samples, count, c, tones, out);
}

void powers(const float* samples, std::size_t count, const double* c, std::size_t tones, double* out)
{
    powers(samples, count, c, tones, out, Kernel::wide);
}

void groupPowers(const ToneGroup* groups, std::size_t groupCount, std::size_t count, double* out,
                 Kernel kernel)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (kernel == Kernel::wide && avx2)
        wide::runAllSeparate<9>(groups, groupCount, count, out);
    else
        portable::runAllSeparate<3>(groups, groupCount, count, out);
}

void groupPowers(const ToneGroup* groups, std::size_t groupCount, std::size_t count, double* out)
{
    groupPowers(groups, groupCount, count, out, Kernel::wide);
}

} // namespace velmo::goertzel
