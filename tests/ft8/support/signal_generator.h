#pragma once

// Test-only synthesis of FT8/FT4 transmissions as continuous-phase FSK, written to WAV files.
// Temporary folders for the files: TemporaryFolder in ft8/audio/wav_fixtures.h.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmo::test
{

// One transmission: a row of channel tones sent from a start time at a base (tone 0) frequency.
struct ToneTransmission {
    std::vector<int> tones;
    double symbolSeconds = 0.16;
    double toneSpacingHz = 6.25;
    double startSeconds = 0.5; // may be negative: the transmission then began before the audio
    double baseFrequencyHz = 1000.0;
    double amplitude = 0.1;
    int channel = 0; // 0 = every channel, else the 1-based channel
};

// Tones of a vector row ("3140652...") as integers; throws std::invalid_argument on a non-digit.
std::vector<int> parseTones(const std::string& digits);

ToneTransmission ft8Transmission(const std::string& toneDigits, double startSeconds, double baseFrequencyHz,
                                 double amplitude = 0.1);
ToneTransmission ft4Transmission(const std::string& toneDigits, double startSeconds, double baseFrequencyHz,
                                 double amplitude = 0.1);

struct SignalSpec {
    double sampleRate = 12000.0;
    double durationSeconds = 15.0;
    int channels = 1;
    double noiseRms = 0.0; // Gaussian noise, full scale 1.0
    std::uint32_t seed = 1;
};

// One list of samples per channel. The same spec and seed always give the same samples.
std::vector<std::vector<float>> renderSignal(const SignalSpec& spec,
                                             const std::vector<ToneTransmission>& sent);

enum class WavSampleFormat { pcm16, float32 };

// Writes the channels (equal lengths) as a WAV file; throws std::runtime_error on failure.
void writeWav(const std::filesystem::path& path, const std::vector<std::vector<float>>& channels,
              int sampleRate, WavSampleFormat format = WavSampleFormat::pcm16);

} // namespace velmo::test
