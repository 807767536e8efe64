#pragma once

// Shared by the sync benchmarks and tools: the repository's test data, reference decode lists, a small
// FSK synthesiser for files at rates the recordings lack, and run timing.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmo::bench
{

// tests/data of this source tree.
std::filesystem::path testDataDir();

// One line of a reference decode list: "HHMMSS SNR DT FREQ ~ MESSAGE".
struct ReferenceDecode {
    double dtSeconds = 0;
    double frequencyHz = 0;
    std::string message;
};
std::vector<ReferenceDecode> readReferenceDecodes(const std::filesystem::path& listPath);

// Channel tone rows ("3140652...") of the vector file for one mode ("FT8" or "FT4").
std::vector<std::string> vectorToneRows(const std::string& mode);

// A mono float WAV at `sampleRate` holding `rows` sent one after another in frequency, with Gaussian noise.
void writeSyntheticRecording(const std::filesystem::path& path, double sampleRate, double seconds,
                             const std::vector<std::string>& rows, double symbolSeconds, double spacingHz,
                             double startSeconds, double firstBaseHz, double baseStepHz);

// Runs `work` `runs` times and prints the minimum and median wall time in milliseconds.
void timeRuns(const std::string& label, int runs, const std::function<void()>& work);

} // namespace velmo::bench
