#include "ft8/audio/wav_signal_analyzer.h"

namespace velmo::WAVSignalAnalyzer
{

double validatedDurationSeconds(const std::filesystem::path& path)
{
    return WAVAudioFile::openValidated(path).durationSeconds();
}

} // namespace velmo::WAVSignalAnalyzer
