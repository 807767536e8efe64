#pragma once

// Goertzel tone powers shared by the sync and symbol analysers. Several tones run side by side in one pass
// over the samples; each tone's recurrence is evaluated exactly as the one-tone form, so the powers are
// bit-for-bit those of separate passes.

#include <cmath>
#include <cstddef>
#include <numbers>

namespace velmo::goertzel
{

inline double coefficient(double frequencyHz, double sampleRate)
{
    return 2.0 * std::cos(2.0 * std::numbers::pi * frequencyHz / sampleRate);
}

inline double finalPower(double s1, double s2, double c)
{
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return power >= 0 ? power : 0.0; // also maps NaN to 0
}

// The power of one tone over samples[0, count).
inline double power(const float* samples, std::size_t count, double c)
{
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double s = static_cast<double>(samples[i]) + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return finalPower(s1, s2, c);
}

// Powers of `tones` tones (coefficients c[0..tones)) over samples[0, count) into powers[0..tones).
void powers(const float* samples, std::size_t count, const double* c, std::size_t tones, double* powers);

// Four tones over a run of samples of its own.
struct ToneGroup {
    const float* samples = nullptr;
    double c[4] = {};
};

// Powers of each group's four tones over its own `count` samples into powers[4 g + k]. A run measured for
// few tones leaves most of a pass idle waiting on its recurrences; groups of several runs fill it.
void groupPowers(const ToneGroup* groups, std::size_t groupCount, std::size_t count, double* powers);

// The same with a chosen kernel, so tests can hold each to the one-tone form; `widest` needs AVX-512 and
// `wide` AVX2, and each falls back to the next without it.
enum class Kernel { portable, wide, widest };
void powers(const float* samples, std::size_t count, const double* c, std::size_t tones, double* powers,
            Kernel kernel);
void groupPowers(const ToneGroup* groups, std::size_t groupCount, std::size_t count, double* powers,
                 Kernel kernel);

} // namespace velmo::goertzel
