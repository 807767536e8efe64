#include "ft8/sync/goertzel.h"

#include <algorithm>

namespace velmo::goertzel
{
namespace
{

typedef double Lanes __attribute__((vector_size(4 * sizeof(double))));

// Groups of four tones in vector lanes; every lane does the same IEEE double operations as `power`.
template <int Groups> void runGroups(const float* samples, std::size_t count, const double* c, double* out)
{
    Lanes coeff[Groups], s1[Groups], s2[Groups];
    for (int g = 0; g < Groups; ++g) {
        coeff[g] = Lanes{c[4 * g], c[4 * g + 1], c[4 * g + 2], c[4 * g + 3]};
        s1[g] = Lanes{0, 0, 0, 0};
        s2[g] = Lanes{0, 0, 0, 0};
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(samples[i]);
        const Lanes xv = {x, x, x, x};
        for (int g = 0; g < Groups; ++g) {
            const Lanes s = xv + coeff[g] * s1[g] - s2[g];
            s2[g] = s1[g];
            s1[g] = s;
        }
    }
    for (int g = 0; g < Groups; ++g)
        for (int k = 0; k < 4; ++k)
            out[4 * g + k] = finalPower(s1[g][k], s2[g][k], coeff[g][k]);
}

} // namespace

void powers(const float* samples, std::size_t count, const double* c, std::size_t tones, double* out)
{
    while (tones > 0) {
        // Up to 16 tones per pass keeps the state in registers; the tail is padded to whole groups.
        const std::size_t take = std::min<std::size_t>(tones, 16);
        double cPad[16] = {};
        double pPad[16];
        std::copy(c, c + take, cPad);
        switch ((take + 3) / 4) {
        case 1:
            runGroups<1>(samples, count, cPad, pPad);
            break;
        case 2:
            runGroups<2>(samples, count, cPad, pPad);
            break;
        case 3:
            runGroups<3>(samples, count, cPad, pPad);
            break;
        default:
            runGroups<4>(samples, count, cPad, pPad);
            break;
        }
        std::copy(pPad, pPad + take, out);
        c += take;
        out += take;
        tones -= take;
    }
}

} // namespace velmo::goertzel
