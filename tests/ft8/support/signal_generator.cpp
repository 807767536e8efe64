/*
 * Renders test audio by turning each ToneTransmission into continuous-phase FSK, one constant tone
 * per symbol, summed into per-channel double buffers. Optional seeded Gaussian noise is then added
 * and each sample is clamped before conversion to float. parseTones turns a digit row into tone
 * indices, and the ft8/ft4 helpers fill in each mode's symbol length and tone spacing around it.
 * writeWav takes renderSignal's per-channel output, interleaves it and stores it through
 * libsndfile as 16-bit PCM or 32-bit float.
 */
#include "ft8/support/signal_generator.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace velmo::test
{

// Each character becomes one tone from 0 to 9. An empty row gives no tones, so that transmission
// adds nothing to the mix.
std::vector<int> parseTones(const std::string& digits)
{
    std::vector<int> tones;
    tones.reserve(digits.size());
    for (char c : digits) {
        if (c < '0' || c > '9')
            throw std::invalid_argument("tone row holds a non-digit");
        tones.push_back(c - '0');
    }
    return tones;
}

ToneTransmission ft8Transmission(const std::string& toneDigits, double startSeconds, double baseFrequencyHz,
                                 double amplitude)
{
    // FT8 uses 0.16 s symbols and 6.25 Hz spacing, so one symbol is 1920 frames at 12 kHz. Channel
    // 0 puts the signal on every channel.
    return {parseTones(toneDigits), 0.16, 6.25, startSeconds, baseFrequencyHz, amplitude, 0};
}

ToneTransmission ft4Transmission(const std::string& toneDigits, double startSeconds, double baseFrequencyHz,
                                 double amplitude)
{
    // FT4 uses 0.048 s symbols, which is 576 frames at 12 kHz, and 12000/576 ≈ 20.83 Hz spacing,
    // the inverse of the symbol length.
    return {parseTones(toneDigits), 0.048, 12000.0 / 576.0, startSeconds, baseFrequencyHz, amplitude, 0};
}

std::vector<std::vector<float>> renderSignal(const SignalSpec& spec,
                                             const std::vector<ToneTransmission>& sent)
{
    // The buffer length is rounded, so 13 s at 44100 Hz gives 573300 frames. Mixing in double sums
    // overlapping transmissions before the single float conversion.
    const auto frames = static_cast<std::size_t>(std::llround(spec.durationSeconds * spec.sampleRate));
    std::vector<std::vector<double>> mix(static_cast<std::size_t>(spec.channels),
                                         std::vector<double>(frames));

    for (const ToneTransmission& t : sent) {
        // Symbol boundaries are placed on whole frames so each symbol holds exactly its rounded length.
        const double symbolFrames = t.symbolSeconds * spec.sampleRate;
        const double firstFrame = std::round(t.startSeconds * spec.sampleRate);
        double phase = 0.0;
        for (std::size_t s = 0; s < t.tones.size(); ++s) {
            // Each boundary is rounded from the unrounded cumulative position, so symbol lengths
            // differ by at most one frame and never drift. For example, FT4 at 44100 Hz has 2116.8
            // frames per symbol, giving boundaries 0, 2117, 4234 and 6350.
            const auto from = static_cast<long long>(firstFrame + std::round(s * symbolFrames));
            const auto to = static_cast<long long>(firstFrame + std::round((s + 1) * symbolFrames));
            // This is the phase increment per frame for this symbol's tone. For example, FT8 tone
            // 3 over a 1000 Hz base is 1018.75 Hz.
            const double step =
                2.0 * std::numbers::pi * (t.baseFrequencyHz + t.toneSpacingHz * t.tones[s]) / spec.sampleRate;
            for (long long f = from; f < to; ++f) {
                // Frames before the audio or past its end are not written, but the phase still
                // advances below. A transmission with a negative start therefore enters the audio
                // mid-symbol with the phase it would have had.
                if (f >= 0 && f < static_cast<long long>(frames)) {
                    for (int c = 0; c < spec.channels; ++c) {
                        if (t.channel == 0 || t.channel == c + 1)
                            mix[static_cast<std::size_t>(c)][static_cast<std::size_t>(f)] +=
                                t.amplitude * std::sin(phase);
                    }
                }
                // The phase carries across symbol boundaries, keeping the FSK continuous. Wrapping
                // to [0, 2π) keeps sin's argument small over long runs.
                phase = std::fmod(phase + step, 2.0 * std::numbers::pi);
            }
        }
    }

    // A fixed seed makes the same spec give the same noise. std::normal_distribution needs a
    // positive spread, so 1.0 is passed when noise is off, and no draw is taken in that case.
    std::mt19937 random(spec.seed);
    std::normal_distribution<double> noise(0.0, spec.noiseRms > 0 ? spec.noiseRms : 1.0);
    std::vector<std::vector<float>> out(mix.size());
    for (std::size_t c = 0; c < mix.size(); ++c) {
        out[c].resize(frames);
        for (std::size_t f = 0; f < frames; ++f) {
            // Draws run channel by channel, then frame by frame, so channel 2's noise follows all
            // of channel 1's.
            const double n = spec.noiseRms > 0 ? noise(random) : 0.0;
            // The upper limit 32767/32768 makes writeWav's PCM scaling by 32768 yield at most
            // 32767. The lower limit -1.0 maps to -32768.
            out[c][f] = static_cast<float>(std::clamp(mix[c][f] + n, -1.0, 32767.0 / 32768.0));
        }
    }
    return out;
}

void writeWav(const std::filesystem::path& path, const std::vector<std::vector<float>>& channels,
              int sampleRate, WavSampleFormat format)
{
    if (channels.empty())
        throw std::runtime_error("no channels to write");
    // The frame count comes from the first channel, which is why every channel must have that
    // length.
    const std::size_t frames = channels.front().size();
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = static_cast<int>(channels.size());
    info.format = SF_FORMAT_WAV | (format == WavSampleFormat::pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        throw std::runtime_error("cannot create " + path.string());
    // Full scale 1.0 maps to 32768 exactly, as the reader divides by 32768.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_FALSE);
    // The layout is frame-major, holding sample f of channel c at f × channels + c, which is the
    // order sf_writef_float takes.
    std::vector<float> interleaved(frames * channels.size());
    // With normalisation off, libsndfile stores the float values as given. PCM output therefore
    // needs samples prescaled to the 16-bit range, while float files keep full scale at 1.0.
    const float scale = format == WavSampleFormat::pcm16 ? 32768.0f : 1.0f;
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < channels.size(); ++c)
            interleaved[f * channels.size() + c] = channels[c][f] * scale;
    const sf_count_t written = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    // The file is closed before the count check, so the handle is released even when the
    // short-write error is thrown.
    sf_close(file);
    if (written != static_cast<sf_count_t>(frames))
        throw std::runtime_error("short write to " + path.string());
}

} // namespace velmo::test
