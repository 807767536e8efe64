#include "ft8/scan/ft8_interference_canceller.h"
#include "ft8/scan/ft8_overlap_interferers.h"
#include "ft8/scan/ft8_recording_scan.h"
#include "ft8/scan/residual_wav_file.h"
#include "ft8/sync/sync_file_entries.h"

#include <algorithm>
#include <cmath>

namespace velmo
{

namespace
{

constexpr int maximumInterferers = 4;
constexpr int maximumNearInterferers = 2;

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

// Decodes one residual file; what it finds is moved back to file time and the interferer's channel.
std::vector<FT8ValidatedCandidate> decodeResidual(const ResidualWAVFile& residual, double segmentStart,
                                                  const FT8ValidatedCandidate& interferer,
                                                  std::optional<StartRange> range, int& inspected,
                                                  int& failures)
{
    std::optional<StartRange> residualRange;
    if (range)
        residualRange = StartRange{range->lower - segmentStart, range->upper - segmentStart};
    FT8SyncSearchSummary summary = WAVSignalAnalyzer::searchFT8Sync(residual.path(), 0, residualRange);
    if (range) {
        std::erase_if(summary.candidates, [&](const FT8SyncResult& c) {
            const double start = segmentStart + c.startSeconds;
            return !(range->lower <= start && start < range->upper);
        });
    }
    const FT8CandidateBatchSummary batch = FT8CandidateBatch::inspect(residual.path(), summary.candidates);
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
        const bool veryStrong = r.sync.matchingSymbols == 21 && r.sync.meanExpectedAdvantageDB &&
                                *r.sync.meanExpectedAdvantageDB >= 20 && r.sync.startSeconds >= segmentStart;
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

    int inspected = initial.inspectedCount;
    int failures = initial.readFailureCount;
    std::vector<FT8ValidatedCandidate> merged = initial.validated;
    for (const FT8ValidatedCandidate& interferer : interferers) {
        if (cancellation.isCancelled())
            break;
        // Each residual is the recording minus this one signal; a step that fails in any way is skipped,
        // and its file goes with it.
        try {
            const auto bytes = FT8InterferenceCanceller::residualWAV(url, segmentStart, interferer);
            if (!bytes)
                continue;
            const std::optional<ResidualWAVFile> residual = ResidualWAVFile::create(*bytes);
            if (!residual)
                continue;
            for (FT8ValidatedCandidate& found : decodeResidual(*residual, segmentStart, interferer,
                                                               candidateStartRange, inspected, failures)) {
                const bool known = std::any_of(merged.begin(), merged.end(), [&](const auto& m) {
                    return sameCodeword(m, found) &&
                           std::fabs(m.sync.startSeconds - found.sync.startSeconds) <= 0.16;
                });
                if (!known)
                    merged.push_back(std::move(found));
            }
        } catch (const std::exception&) {
            continue;
        }
    }
    return {inspected, failures, FT8CallHashContext::annotate(std::move(merged))};
}

} // namespace velmo
