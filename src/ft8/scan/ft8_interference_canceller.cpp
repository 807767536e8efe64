/*
 * Takes one validated FT8 signal out of recorded audio. tones rebuilds the symbol tone sequence
 * from a codeword. subtract fits each symbol's sinusoid by least squares and removes it from a
 * copy of the samples. residualWAV reads one section of a file, resamples it, runs subtract and
 * packs the residual as a 16-bit mono WAV. Unusable input gives std::nullopt.
 */
#include "ft8/scan/ft8_interference_canceller.h"
#include "ft8/audio/sample_rate.h"

#include "ft8/audio/pcm16_audio_clip.h"
#include "ft8/audio/wav_audio_file.h"
#include "ft8/protocol/ft8_protocol_tables.h"
#include "ft8/sync/ft8_sync_analyzer.h"
#include "ft8/sync/ft8_sync_search.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmo
{

// A position inside a seven-symbol block that begins at a Costas start takes that block's Costas
// tone. Every other position takes the next three codeword bits, and its tone is the index of
// those bits in the Gray table. The codeword must fill exactly 58 data symbols: 58 × 3 = 174 bits.
std::optional<std::array<int, ft8Protocol.symbolCount>>
FT8InterferenceCanceller::tones(std::string_view codeword)
{
    if (codeword.size() != 174 || codeword.find_first_not_of("01") != std::string_view::npos)
        return std::nullopt;
    const auto& costasStarts = FT8SyncAnalyzer::costasStarts();
    const auto& costasTones = FT8SyncAnalyzer::costasTones();
    const auto& grayBits = FT8ProtocolTables::shared().ft8GrayBits;
    std::array<int, ft8Protocol.symbolCount> result{};
    size_t data = 0;
    for (int p = 0; p < FT8SyncAnalyzer::symbolCount; ++p) {
        const auto block = std::find_if(costasStarts.begin(), costasStarts.end(),
                                        [p](int start) { return start <= p && p < start + 7; });
        if (block != costasStarts.end()) {
            result[p] = costasTones[p - *block];
            continue;
        }
        const std::string_view bits = codeword.substr(3 * data, 3);
        const auto tone = std::find(grayBits.begin(), grayBits.end(), bits);
        if (tone == grayBits.end())
            return std::nullopt;
        result[p] = static_cast<int>(tone - grayBits.begin());
        ++data;
    }
    if (data != 58)
        return std::nullopt;
    return result;
}

std::optional<std::vector<float>> FT8InterferenceCanceller::subtract(std::span<const float> samples,
                                                                     int sampleRate, double startSeconds,
                                                                     double baseFrequencyHz,
                                                                     std::string_view validatedCodeword)
{
    // Refuses audio longer than 15 seconds at this rate, any sample that is not finite, and a
    // start before zero. It also refuses a base frequency below 200 Hz, or one whose top tone,
    // seven spacings up, reaches 4000 Hz or half the sample rate.
    const double rate = sampleRate;
    const double topTone = baseFrequencyHz + 7 * FT8SyncAnalyzer::toneSpacingHz;
    if (!isSupportedSampleRate(sampleRate) || static_cast<double>(samples.size()) > rate * 15 ||
        !std::all_of(samples.begin(), samples.end(), [](float x) { return std::isfinite(x); }) ||
        !std::isfinite(startSeconds) || startSeconds < 0 || !std::isfinite(baseFrequencyHz) ||
        baseFrequencyHz < 200 || !(topTone < 4000) || !(topTone < rate / 2))
        return std::nullopt;
    const auto symbolTones = tones(validatedCodeword);
    if (!symbolTones)
        return std::nullopt;
    // n is the number of samples per symbol. The whole signal, symbolCount × n samples from first,
    // must lie inside the array.
    const long long n = std::llround(FT8SyncAnalyzer::symbolSeconds * rate);
    const long long first = std::llround(startSeconds * rate);
    if (first + FT8SyncAnalyzer::symbolCount * n > static_cast<long long>(samples.size()))
        return std::nullopt;

    std::vector<float> out(samples.begin(), samples.end());
    for (int j = 0; j < FT8SyncAnalyzer::symbolCount; ++j) {
        const double omega = 2 * std::numbers::pi *
                             (baseFrequencyHz + (*symbolTones)[j] * FT8SyncAnalyzer::toneSpacingHz) / rate;
        const long long begin = first + j * n;
        double s = 0, c = 0, sss = 0, scc = 0, ssc = 0;
        for (long long k = begin; k < begin + n; ++k) {
            // Phase counted from the array's first sample, so every symbol shares one time origin.
            const double sine = std::sin(omega * static_cast<double>(k));
            const double cosine = std::cos(omega * static_cast<double>(k));
            const double x = samples[static_cast<size_t>(k)];
            s += x * sine;
            c += x * cosine;
            sss += sine * sine;
            scc += cosine * cosine;
            ssc += sine * cosine;
        }
        // a and b solve the two-by-two normal equations for x ≈ a·sin + b·cos over this one
        // symbol. A determinant of 1 or less is treated as too ill-conditioned to fit.
        const double det = sss * scc - ssc * ssc;
        if (!(det > 1))
            return std::nullopt;
        const double a = (scc * s - ssc * c) / det;
        const double b = (sss * c - ssc * s) / det;
        // Only this symbol's samples change; samples outside the signal keep their copied values.
        for (long long k = begin; k < begin + n; ++k) {
            const double phase = omega * static_cast<double>(k);
            out[static_cast<size_t>(k)] = static_cast<float>(samples[static_cast<size_t>(k)] -
                                                             (a * std::sin(phase) + b * std::cos(phase)));
        }
    }
    return out;
}

std::optional<std::vector<std::uint8_t>>
FT8InterferenceCanceller::residualWAV(const std::filesystem::path& url, double segmentStartingAt,
                                      const FT8ValidatedCandidate& strong)
{
    // Only a candidate with a validated codeword can be rebuilt and subtracted.
    if (!strong.decode.validatedCodeword)
        return std::nullopt;
    std::optional<WAVAudioFile> file;
    try {
        file.emplace(WAVAudioFile::openValidated(url));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const double rate = file->sampleRate();
    const int channel = strong.sync.channelNumber;
    // Needs a whole, supported sample rate and a channel number within the file's one or two
    // channels.
    if (rate != std::floor(rate) || !isSupportedSampleRate(rate) || file->channels() < 1 ||
        file->channels() > 2 || channel < 1 || channel > file->channels())
        return std::nullopt;
    if (!std::isfinite(segmentStartingAt) || segmentStartingAt < 0)
        return std::nullopt;
    // t is the section's first frame, and at most 15 seconds are read from there. At a rate of
    // 12000 Hz, a section at 30 s starts at frame 360000 and reads at most 180000 frames. Less
    // than one full transmission is refused.
    const long long t = std::llround(segmentStartingAt * rate);
    if (t >= file->frames())
        return std::nullopt;
    const long long frames = std::min<long long>(static_cast<long long>(rate) * 15, file->frames() - t);
    if (frames < std::llround(FT8SyncAnalyzer::totalSeconds * rate))
        return std::nullopt;

    // A failed read is thrown, as the caller treats it like an unusable signal.
    const WAVChannelSamples channels = file->readFrames(t, frames);
    if (channels.size() < static_cast<size_t>(channel) ||
        channels[static_cast<size_t>(channel - 1)].size() != static_cast<size_t>(frames))
        return std::nullopt;
    // The channel is resampled to analysisSampleRate, and the signal's start is made relative to
    // the section before subtracting.
    const auto resampled = FT8SyncSearch::resample(channels[static_cast<size_t>(channel - 1)], rate);
    if (!resampled)
        return std::nullopt;
    const auto residual =
        subtract(*resampled, analysisSampleRate, strong.sync.startSeconds - segmentStartingAt,
                 strong.sync.baseFrequencyHz, *strong.decode.validatedCodeword);
    if (!residual)
        return std::nullopt;

    PCM16AudioClip clip;
    clip.sampleRate = analysisSampleRate;
    clip.samples.reserve(residual->size() * 2);
    // Each float becomes a little-endian signed 16-bit sample. NaN and values below -1 give
    // -32767, and values of 1 or more give 32767. Any other value rounds x × 32767, so 0.5 gives
    // 16384.
    for (const float x : *residual) {
        long value;
        if (std::isnan(x) || x < -1)
            value = -32767;
        else if (x >= 1)
            value = 32767;
        else
            value = std::lround(static_cast<double>(x) * 32767);
        const auto word = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
        clip.samples.push_back(static_cast<std::uint8_t>(word & 0xff));
        clip.samples.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    std::vector<std::uint8_t> wav = clip.wavData();
    if (wav.empty())
        return std::nullopt;
    return wav;
}

} // namespace velmo
