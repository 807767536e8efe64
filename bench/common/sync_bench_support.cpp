/*
 * Helpers behind the sync benchmarks: they find tests/data from this source file's path, read
 * reference decode lists and the tone rows of the vector file, render tone rows into a noisy mono
 * float WAV with libsndfile, and time repeated runs. The synthesiser sums every row into one
 * double buffer before adding noise and clamping. Rows may therefore overlap in time or frequency,
 * and they are only limited to ±1 at the end.
 */
#include "common/sync_bench_support.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <stdexcept>

namespace velmo::bench
{

std::filesystem::path testDataDir()
{
    // The path comes from __FILE__ as compiled, so three parent steps from bench/common/this file
    // reach the source tree's root, not a folder beside the executable.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "tests" / "data";
}

std::vector<ReferenceDecode> readReferenceDecodes(const std::filesystem::path& listPath)
{
    std::vector<ReferenceDecode> decodes;
    std::ifstream in(listPath);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string time, tilde;
        int snr = 0;
        ReferenceDecode d;
        // Lines without the five leading fields, such as blank or header lines, are skipped; the
        // time, SNR and tilde are read and dropped.
        if (!(fields >> time >> snr >> d.dtSeconds >> d.frequencyHz >> tilde))
            continue;
        // The message is the rest of the line after the tilde, so it keeps its leading space.
        std::getline(fields, d.message);
        decodes.push_back(d);
    }
    return decodes;
}

std::vector<std::string> vectorToneRows(const std::string& mode)
{
    std::ifstream in(testDataDir() / "ft8-ft4-vectors.tsv");
    std::vector<std::string> rows;
    std::string line;
    // The first line is a header and is discarded.
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::istringstream s(line);
        for (std::string field; std::getline(s, field, '\t');)
            f.push_back(field);
        // Only rows of exactly eight tab-separated fields whose first field equals `mode` exactly
        // count; the tones are the eighth field.
        if (f.size() == 8 && f[0] == mode)
            rows.push_back(f[7]);
    }
    return rows;
}

void writeSyntheticRecording(const std::filesystem::path& path, double sampleRate, double seconds,
                             const std::vector<std::string>& rows, double symbolSeconds, double spacingHz,
                             double startSeconds, double firstBaseHz, double baseStepHz)
{
    const auto frames = static_cast<std::size_t>(std::llround(seconds * sampleRate));
    std::vector<double> mix(frames);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const double base = firstBaseHz + baseStepHz * static_cast<double>(r);
        // Row r sits r × baseStepHz above the first base and starts 10 ms × (r mod 7) late, e.g.
        // row 8 starts 10 ms after `startSeconds`.
        const double start = startSeconds + 0.01 * static_cast<double>(r % 7);
        double phase = 0;
        const auto symbolFrames = static_cast<long long>(std::llround(symbolSeconds * sampleRate));
        const auto first = static_cast<long long>(std::llround(start * sampleRate));
        for (std::size_t s = 0; s < rows[r].size(); ++s) {
            // A tone digit d gives base + d × spacingHz; phase carries on across symbols, so the
            // signal stays continuous in phase.
            const double step = 2 * std::numbers::pi * (base + spacingHz * (rows[r][s] - '0')) / sampleRate;
            for (long long f = first + static_cast<long long>(s) * symbolFrames;
                 f < first + static_cast<long long>(s + 1) * symbolFrames; ++f) {
                // Frames before the file's start or past its end are dropped, but the phase still
                // advances, so the part inside keeps its true phase.
                if (f >= 0 && f < static_cast<long long>(frames))
                    mix[static_cast<std::size_t>(f)] += 0.02 * std::sin(phase);
                phase = std::fmod(phase + step, 2 * std::numbers::pi);
            }
        }
    }
    // A fixed seed makes every call add the same noise, so files are reproducible; each tone's
    // amplitude and the noise's deviation are both 0.02.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.02);
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<float>(std::clamp(mix[i] + noise(random), -1.0, 1.0));

    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    // A path libsndfile cannot open throws; the sample rate is truncated to an integer.
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
}

void timeRuns(const std::string& label, int runs, const std::function<void()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    // With an even count the median is the upper middle value, e.g. four runs print the third
    // smallest.
    std::sort(ms.begin(), ms.end());
    std::printf("%-48s min %8.1f ms   median %8.1f ms   (%d runs)\n", label.c_str(), ms.front(),
                ms[ms.size() / 2], runs);
}

} // namespace velmo::bench
