#pragma once

#include "ft8/audio/wav_audio_file.h"
#include "ft8/symbols/symbol_analyzer.h"
#include "ft8/sync/sync_result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace velmo
{

// The audio a candidate batch needs, read from the WAV file once for the whole batch instead of once per
// attempt. Positions are cut from it by the same rules as the file entries that read payload symbols, so
// every attempt sees exactly the samples those entries would read.
class CandidateAudio
{
  public:
    struct FrameRange {
        std::int64_t start = 0;
        std::int64_t count = 0;
    };

    // When the file cannot be opened every read gives nothing, as every file entry would fail.
    explicit CandidateAudio(const std::filesystem::path& url);
    explicit CandidateAudio(WAVAudioFile file);

    const WAVAudioFile* file() const { return file_ ? &*file_ : nullptr; }

    // Reads the frames covering all ranges once. Without it, or for frames outside it, reads go to the file.
    void prefetch(const std::vector<FrameRange>& ranges);

    // Frames [start, start + count) of one channel (from 1) into `into`; false when they cannot be read.
    bool read(std::int64_t start, std::int64_t count, int channel, std::vector<float>& into);

    // The same frames without a copy: a view into the frames read ahead, valid until the next prefetch,
    // or nothing when they are not among them.
    std::optional<std::span<const float>> prefetched(std::int64_t start, std::int64_t count,
                                                     int channel) const;

  private:
    std::optional<WAVAudioFile> file_;
    std::int64_t cachedStart_ = 0;
    std::int64_t cachedCount_ = 0;
    WAVChannelSamples cached_;
    WAVChannelSamples scratch_;
};

// Payload symbols of FT8 positions in one file; a position the file entry would refuse gives nothing.
class FT8CandidateAudio
{
  public:
    FT8CandidateAudio(const std::filesystem::path& url, const std::vector<FT8SyncResult>& candidates);
    FT8CandidateAudio(WAVAudioFile file, const std::vector<FT8SyncResult>& candidates);
    std::optional<FT8SymbolDecisions> payloadSymbols(const FT8SyncResult& candidate);

  private:
    void prefetch(const std::vector<FT8SyncResult>& candidates);

    CandidateAudio audio_;
    std::vector<float> read_;
    std::vector<float> samples_;
};

// The same for FT4 positions; the batch retries up to `retrySeconds` either side of each candidate.
class FT4CandidateAudio
{
  public:
    FT4CandidateAudio(const std::filesystem::path& url, const std::vector<FT4SyncResult>& candidates,
                      double retrySeconds);
    std::optional<FT4SymbolDecisions> payloadSymbols(const FT4SyncResult& candidate);

  private:
    CandidateAudio audio_;
    std::vector<float> samples_;
};

} // namespace velmo
