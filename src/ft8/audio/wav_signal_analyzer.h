#pragma once

#include "ft8/audio/wav_analysis_error.h"
#include "ft8/audio/wav_audio_file.h"
#include "ft8/audio/wav_frequency_map.h"
#include "ft8/audio/wav_signal_summary.h"
#include "ft8/audio/wav_spectrum_analyzer.h"
#include "ft8/audio/wav_waterfall_analyzer.h"

#include <cstdint>
#include <filesystem>
#include <optional>

// The engine's one reader of WAV files. Every file entry, here and in the FT8/FT4 entries declared beside
// their own code, opens through WAVAudioFile::openValidated, so one set of limits and texts governs all
// file input. Entries throw WAVAnalysisFailure for their own refusals; file-system and reader errors pass
// through as std::system_error and WAVReaderFailure. Stateless: each call opens the file anew.
namespace velmo::WAVSignalAnalyzer
{

using AnalysisError = WAVAnalysisError;

inline constexpr std::int64_t maximumFileBytes = WAVAudioFile::maximumFileBytes;
inline constexpr double maximumDurationSeconds = WAVAudioFile::maximumDurationSeconds;

// Duration of a file that passes validation: frames / sample rate.
double validatedDurationSeconds(const std::filesystem::path& path);

// Streams the whole file once: levels over all channels, a level timeline, and the spectrum of the
// loudest window on its loudest channel.
WAVSignalSummary analyze(const std::filesystem::path& path);

// Spectrum of the window at a start in seconds; nothing for a file under 1,024 frames or a silent window.
// Throws invalidTime for a start outside the usable range.
std::optional<WAVSpectrumSnapshot> spectrum(const std::filesystem::path& path, double startSeconds);

// Waterfall of at most 15 s from a start in seconds, on the loudest channel; nothing below 2,048 frames.
// Throws invalidTime for a start outside the file or a length outside (0, 15].
std::optional<WAVWaterfall> waterfall(const std::filesystem::path& path, double startSeconds,
                                      double durationSeconds);

// 32 windows spread evenly from the start to the end; nothing when the file is not longer than one window.
std::optional<WAVFrequencyMap> frequencyMap(const std::filesystem::path& path);

} // namespace velmo::WAVSignalAnalyzer
