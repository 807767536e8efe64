#pragma once

#include "ft8/audio/wav_analysis_error.h"
#include "ft8/audio/wav_audio_file.h"

#include <cstdint>
#include <filesystem>

// The engine's one reader of WAV files. Every file entry, here and in the FT8/FT4 entries declared beside
// their own code, opens through WAVAudioFile::openValidated, so one set of limits and texts governs all
// file input. Entries throw WAVAnalysisFailure for their own refusals; file-system and reader errors pass
// through as std::system_error and WAVReaderFailure.
namespace velmo::WAVSignalAnalyzer
{

using AnalysisError = WAVAnalysisError;

inline constexpr std::int64_t maximumFileBytes = WAVAudioFile::maximumFileBytes;
inline constexpr double maximumDurationSeconds = WAVAudioFile::maximumDurationSeconds;

// Duration of a file that passes validation: frames / sample rate.
double validatedDurationSeconds(const std::filesystem::path& path);

} // namespace velmo::WAVSignalAnalyzer
