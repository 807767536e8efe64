#pragma once

// The FT8/FT4 sync entries that take a WAV file: one position check and one segment search per mode.
// They open the file through WAVAudioFile::openValidated, throw WAVAnalysisFailure for their own
// refusals and pass the reader's errors through.

#include "ft8/audio/wav_audio_file.h"
#include "ft8/audio/wav_signal_analyzer.h"
#include "ft8/sync/ft4_sync_search.h"
#include "ft8/sync/ft8_sync_search.h"

#include <filesystem>
#include <optional>

namespace velmo::WAVSignalAnalyzer
{

// The best channel's result at that position (more matching, then more evaluated symbols; ties to the
// lower channel), with the requested start and that channel.
FT8SyncResult ft8SyncCandidate(const std::filesystem::path& path, double startingAt, double baseFrequencyHz);
FT4SyncResult ft4SyncCandidate(const std::filesystem::path& path, double startingAt, double baseFrequencyHz);

// Searches up to 15 s (FT8) or 7.5 s (FT4) from the segment start on every channel and merges the channels.
// The range, when given, is in seconds from the start of the file.
FT8SyncSearchSummary searchFT8Sync(const std::filesystem::path& path, double segmentStartingAt,
                                   std::optional<StartRange> candidateStartRange = {});
// The FT8 search over a file already open (for instance one held in memory).
FT8SyncSearchSummary searchFT8Sync(WAVAudioFile& file, double segmentStartingAt,
                                   std::optional<StartRange> candidateStartRange = {});
FT4SyncSearchSummary searchFT4Sync(const std::filesystem::path& path, double segmentStartingAt,
                                   std::optional<StartRange> candidateStartRange = {});

} // namespace velmo::WAVSignalAnalyzer
