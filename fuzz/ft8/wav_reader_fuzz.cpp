// The WAV reader and every analysis of a chosen file, over arbitrary file contents.
#include "fuzz_check.h"

#include "ft8/audio/wav_signal_analyzer.h"

#include <QFile>
#include <span>
#include <string>
#include <system_error>

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Every input overwrites the same file name in the scratch folder shared by the run.
    const QString path = fuzz::scratchFolder() + "/input.wav";
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        // The enclosing block destroys the QFile, closing it, so the bytes are on disk before
        // anything opens the path.
        file.write(fuzz::bytes(data, size));
    }
    const std::filesystem::path file = path.toStdString();

    // The same bytes held in memory give the same verdict, the same refusal text and the same samples as
    // the file.
    const auto outcome = [](auto open) -> std::string {
        // Each open attempt is reduced to one string: sample rate, channels, frames and the raw
        // float bytes of every channel, or the failure text. Comparing two such strings therefore
        // compares both the verdicts and the samples.
        try {
            WAVAudioFile audio = open();
            std::string text = std::to_string(audio.sampleRate()) + "/" + std::to_string(audio.channels()) +
                               "/" + std::to_string(audio.frames());
            // A read failure after a successful open is appended to the header text rather than
            // replacing it, so both sources must fail at the same point.
            try {
                for (const auto& channel : audio.readFrames(0, audio.frames()))
                    text.append(reinterpret_cast<const char*>(channel.data()),
                                channel.size() * sizeof(float));
            } catch (const WAVAnalysisFailure& failure) {
                text += failure.what();
            }
            return text;
        } catch (const WAVAnalysisFailure& failure) {
            return failure.what();
        } catch (const WAVReaderFailure& failure) {
            // The prefixes keep reader and system failures apart from analysis failures that carry
            // the same message.
            return std::string("reader: ") + failure.what();
        } catch (const std::system_error& failure) {
            return std::string("system: ") + failure.what();
        }
    };
    const std::span<const std::uint8_t> bytes(data, size);
    // Opening by path and opening the same bytes from memory must give identical strings.
    VELMO_FUZZ_CHECK(outcome([&] { return WAVAudioFile::openValidated(file); }) ==
                     outcome([&] { return WAVAudioFile::openValidated(bytes); }));

    // Any of the three caught failure kinds, from the open or from the analyses below, ends the
    // input quietly. The analyses run only to reach their code, and their results are discarded.
    try {
        WAVAudioFile audio = WAVAudioFile::openValidated(file);
        // An accepted file has at least one frame and one or two channels.
        VELMO_FUZZ_CHECK(audio.frames() > 0);
        VELMO_FUZZ_CHECK(audio.channels() == 1 || audio.channels() == 2);
        // Whole-range reads either succeed with the promised size or throw.
        try {
            const WAVChannelSamples samples = audio.readFrames(0, audio.frames());
            VELMO_FUZZ_CHECK(samples.size() == std::size_t(audio.channels()));
            for (const auto& channel : samples)
                VELMO_FUZZ_CHECK(channel.size() == std::size_t(audio.frames()));
        } catch (const WAVAnalysisFailure&) {
        }
        const double duration = WAVSignalAnalyzer::validatedDurationSeconds(file);
        // The duration is compared with exact floating-point equality, so both paths must compute
        // it the same way.
        VELMO_FUZZ_CHECK(duration == audio.durationSeconds());
        (void)WAVSignalAnalyzer::analyze(file);
        (void)WAVSignalAnalyzer::spectrum(file, 0);
        (void)WAVSignalAnalyzer::waterfall(file, 0, std::min(15.0, duration));
        (void)WAVSignalAnalyzer::frequencyMap(file);
    } catch (const WAVAnalysisFailure&) {
    } catch (const WAVReaderFailure&) {
    } catch (const std::system_error&) {
    }
    return 0;
}
