#include "ft8/audio/temporary_wav_file.h"
#include "ft8/audio/wav_audio_file.h"
#include "ft8/runtime/slow_paths.h"
#include "ft8/scan/ft8_interference_canceller.h"
#include "ft8/scan/ft8_overlap_interferers.h"
#include "ft8/scan/ft8_recording_scan.h"
#include "ft8/sync/sync_file_entries.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>

namespace velmo
{

namespace
{

constexpr int maximumInterferers = 4;
constexpr int maximumNearInterferers = 2;
// Residuals are decoded this many at a time: a live cycle has to be decoded on two cores well within its
// slot.
constexpr std::size_t residualWorkers = 2;

bool sameCodeword(const FT8ValidatedCandidate& a, const FT8ValidatedCandidate& b)
{
    return a.decode.validatedCodeword == b.decode.validatedCodeword;
}

// The candidates the search found that look real but did not decode.
std::vector<FT8SyncResult> undecodedCandidates(const FT8SyncSearchSummary& search,
                                               const FT8CandidateBatchSummary& initial)
{
    std::vector<FT8SyncResult> undecoded;
    for (const FT8SyncResult& c : search.candidates) {
        if (c.matchingSymbols < 10)
            continue;
        const bool decoded =
            std::any_of(initial.validated.begin(), initial.validated.end(), [&](const auto& v) {
                return v.sync.channelNumber == c.channelNumber &&
                       std::fabs(v.sync.baseFrequencyHz - c.baseFrequencyHz) <= 3.125 &&
                       std::fabs(v.sync.startSeconds - c.startSeconds) <= 0.08;
            });
        if (!decoded)
            undecoded.push_back(c);
    }
    return undecoded;
}

// Decodes one residual WAV file, opened by `open` once for the search and once for the batch; what it
// finds is moved back to file time and the interferer's channel.
template <typename Open>
std::vector<FT8ValidatedCandidate>
decodeResidual(const Open& open, double segmentStart, const FT8ValidatedCandidate& interferer,
               std::optional<StartRange> range, int& inspected, int& failures)
{
    std::optional<StartRange> residualRange;
    if (range)
        residualRange = StartRange{range->lower - segmentStart, range->upper - segmentStart};
    WAVAudioFile searched = open();
    FT8SyncSearchSummary summary = WAVSignalAnalyzer::searchFT8Sync(searched, 0, residualRange);
    if (range) {
        std::erase_if(summary.candidates, [&](const FT8SyncResult& c) {
            const double start = segmentStart + c.startSeconds;
            return !(range->lower <= start && start < range->upper);
        });
    }
    const FT8CandidateBatchSummary batch = FT8CandidateBatch::inspect(open(), summary.candidates);
    inspected += batch.inspectedCount;
    failures += batch.readFailureCount;
    std::vector<FT8ValidatedCandidate> found;
    for (const FT8ValidatedCandidate& v : batch.validated) {
        FT8ValidatedCandidate moved = v;
        moved.sync = v.sync.withLocation(v.sync.startSeconds + segmentStart, interferer.sync.channelNumber);
        moved.usedInterferenceCancellation = true;
        found.push_back(std::move(moved));
    }
    return found;
}

// What one residual gave: the candidates it decoded and the batch's counts. A residual that was never
// decoded (the scan was stopped first) has `ran` false.
struct ResidualOutcome {
    bool ran = false;
    std::vector<FT8ValidatedCandidate> found;
    int inspected = 0;
    int failures = 0;
};

// The recording minus this one signal, searched and decoded; a step that fails in any way gives nothing
// found.
ResidualOutcome decodeWithout(const FT8ValidatedCandidate& interferer, const std::filesystem::path& url,
                              double segmentStart, std::optional<StartRange> range)
{
    ResidualOutcome outcome;
    outcome.ran = true;
    try {
        const auto bytes = FT8InterferenceCanceller::residualWAV(url, segmentStart, interferer);
        if (!bytes)
            return outcome;
        // The bytes are read as the file would be, so nothing needs to go through the disk.
        if (!engineSlowPaths().residualsThroughFiles) {
            const auto inMemory = [&] { return WAVAudioFile::openValidated(*bytes); };
            outcome.found = decodeResidual(inMemory, segmentStart, interferer, range, outcome.inspected,
                                           outcome.failures);
            return outcome;
        }
        const std::optional<TemporaryWAVFile> residual = TemporaryWAVFile::create(*bytes);
        if (!residual)
            return outcome;
        const auto onDisk = [&] { return WAVAudioFile::openValidated(residual->path()); };
        outcome.found =
            decodeResidual(onDisk, segmentStart, interferer, range, outcome.inspected, outcome.failures);
    } catch (const std::exception&) {
    }
    return outcome;
}

} // namespace

std::vector<FT8ValidatedCandidate> chooseFT8Interferers(const FT8SyncSearchSummary& search,
                                                        const FT8CandidateBatchSummary& initial,
                                                        double segmentStart)
{
    const std::vector<FT8SyncResult> undecoded = undecodedCandidates(search, initial);
    const std::vector<FT8ValidatedCandidate> readable = initial.readableMessages();

    std::vector<FT8ValidatedCandidate> chosen;
    for (const FT8ValidatedCandidate& r : readable) {
        if (static_cast<int>(chosen.size()) == maximumNearInterferers)
            break;
        const bool strong = r.sync.matchingSymbols >= 15 && r.sync.meanExpectedAdvantageDB &&
                            *r.sync.meanExpectedAdvantageDB >= 6 && r.sync.startSeconds >= segmentStart;
        const bool beside = std::any_of(undecoded.begin(), undecoded.end(), [&](const FT8SyncResult& u) {
            const double apart = std::fabs(u.baseFrequencyHz - r.sync.baseFrequencyHz);
            return u.channelNumber == r.sync.channelNumber && apart >= 3.125 && apart <= 12.5 &&
                   std::fabs(u.startSeconds - r.sync.startSeconds) <= 0.4;
        });
        if (strong && beside)
            chosen.push_back(r);
    }
    for (const FT8ValidatedCandidate& r : readable) {
        if (static_cast<int>(chosen.size()) >= maximumInterferers)
            break;
        const bool veryStrong = r.sync.matchingSymbols == ft8Protocol.syncSymbolCount &&
                                r.sync.meanExpectedAdvantageDB && *r.sync.meanExpectedAdvantageDB >= 20 &&
                                r.sync.startSeconds >= segmentStart;
        if (veryStrong && std::none_of(chosen.begin(), chosen.end(),
                                       [&](const FT8ValidatedCandidate& c) { return sameCodeword(c, r); }))
            chosen.push_back(r);
    }
    return chosen;
}

FT8CandidateBatchSummary FT8RecordingScan::recoverOverlaps(const std::filesystem::path& url,
                                                           double segmentStart,
                                                           const FT8SyncSearchSummary& search,
                                                           const FT8CandidateBatchSummary& initial,
                                                           const FT8ScanCancellation& cancellation,
                                                           std::optional<StartRange> candidateStartRange)
{
    const std::vector<FT8ValidatedCandidate> interferers =
        chooseFT8Interferers(search, initial, segmentStart);
    if (interferers.empty())
        return initial;

    // Each residual depends only on the recording and its own interferer, so they are decoded side by side
    // and merged afterwards in the order chosen, exactly as one after the other would.
    std::vector<ResidualOutcome> outcomes(interferers.size());
    std::atomic<std::size_t> next = 0;
    const auto decodeNext = [&] {
        for (std::size_t i = next++; i < interferers.size(); i = next++) {
            if (cancellation.isCancelled())
                return;
            outcomes[i] = decodeWithout(interferers[i], url, segmentStart, candidateStartRange);
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t w = 1; w < std::min(residualWorkers, interferers.size()); ++w) {
            try {
                helpers.emplace_back(decodeNext);
            } catch (const std::system_error&) {
                break; // no thread to spare: this one does them all
            }
        }
        decodeNext();
    }

    int inspected = initial.inspectedCount;
    int failures = initial.readFailureCount;
    std::vector<FT8ValidatedCandidate> merged = initial.validated;
    for (ResidualOutcome& outcome : outcomes) {
        if (!outcome.ran)
            break; // stopped here, so nothing after it counts either
        inspected += outcome.inspected;
        failures += outcome.failures;
        for (FT8ValidatedCandidate& found : outcome.found) {
            const bool known = std::any_of(merged.begin(), merged.end(), [&](const auto& m) {
                return sameCodeword(m, found) &&
                       std::fabs(m.sync.startSeconds - found.sync.startSeconds) <= ft8Protocol.symbolSeconds;
            });
            if (!known)
                merged.push_back(std::move(found));
        }
    }
    return {inspected, failures, FT8CallHashContext::annotate(std::move(merged))};
}

} // namespace velmo
