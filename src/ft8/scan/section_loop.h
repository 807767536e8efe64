#pragma once

#include "ft8/runtime/available_cores.h"
#include "ft8/runtime/slow_paths.h"
#include "ft8/scan/recording_scan_failure.h"
#include "ft8/scan/scan_progress.h"
#include "support/cancellation_flag.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace velmo
{

// Thrown by a section's scan between its steps once the process is ending: the section is dropped, as one
// begun ahead of a stop is. Not an error, so no std::exception: nothing reads it as a failure.
struct SectionStopped {
};

// Throws SectionStopped once the process end has begun (CancellationFlag::everyCancelled): a quit does not
// wait for a section to finish. A Stop pressed still ends the scan after the current section, as it says.
inline void stopIfProcessEnds()
{
    if (CancellationFlag::everyCancelledNow())
        throw SectionStopped{};
}

// Scans the planned sections until the token is cancelled or one section fails; the sections finished
// before that are always kept, and a failure is returned beside them.
//
// Sections are scanned side by side on the cores there are, but the result is the one scanning them in
// order gives: the calling thread takes them in order, reads the token before each one as the next to
// keep, calls progress after each one it keeps, and stops at the first failure. A section another thread
// began ahead of that point is dropped when the token was cancelled before its turn, and so is one that
// `scanSection` cut short by stopIfProcessEnds.
template <typename Result, typename Cancellation, typename ScanSection>
Result scanPlannedSections(const std::vector<double>& starts, const Cancellation& cancellation,
                           const RecordingScanProgress& progress, ScanSection scanSection)
{
    using Segment = typename decltype(Result::segments)::value_type;
    struct Outcome {
        bool done = false;
        bool stopped = false; // cut short by the token (SectionStopped)
        std::optional<Segment> segment;
        std::optional<RecordingScanFailure> failure;
    };

    const std::size_t count = starts.size();
    std::vector<Outcome> outcomes(count);
    std::mutex lock;
    std::condition_variable finished;
    std::size_t next = 0;
    bool stopped = false;

    // Takes the next section nobody has begun; nothing once the scan stops or all are taken.
    const auto take = [&]() -> std::optional<std::size_t> {
        std::lock_guard guard(lock);
        if (stopped || next == count)
            return std::nullopt;
        return next++;
    };
    const auto run = [&](std::size_t i) {
        Outcome outcome;
        try {
            outcome.segment.emplace(scanSection(starts[i]));
        } catch (const SectionStopped&) {
            outcome.stopped = true;
        } catch (const std::exception&) {
            outcome.failure = RecordingScanFailure::current();
        }
        outcome.done = true;
        std::lock_guard guard(lock);
        outcomes[i] = std::move(outcome);
        finished.notify_all();
    };
    const auto help = [&] {
        while (!cancellation.isCancelled()) {
            const auto i = take();
            if (!i)
                return;
            run(*i);
        }
    };

    Result result;
    result.totalSegments = static_cast<int>(count);
    result.segments.reserve(count);
    {
        std::vector<std::jthread> helpers;
        const std::size_t threads =
            engineSlowPaths().sectionsOneAfterAnother ? 1 : std::min(availableCores(), count);
        for (std::size_t h = 1; h < threads; ++h) {
            try {
                helpers.emplace_back(help);
            } catch (const std::system_error&) {
                break; // no thread to spare: fewer sections side by side
            }
        }
        for (std::size_t kept = 0; kept < count; ++kept) {
            if (cancellation.isCancelled())
                break;
            // The next section to keep: scanned here when nobody has begun it, else waited for. While
            // waiting, this thread scans later sections itself unless the scan is being stopped.
            std::unique_lock guard(lock);
            while (!outcomes[kept].done) {
                if (next < count && (next == kept || !cancellation.isCancelled())) {
                    const std::size_t i = next++;
                    guard.unlock();
                    run(i);
                    guard.lock();
                } else {
                    finished.wait(guard);
                }
            }
            Outcome& outcome = outcomes[kept];
            guard.unlock();
            if (outcome.stopped)
                break;
            if (outcome.failure) {
                result.failure = std::move(outcome.failure);
                break;
            }
            result.segments.push_back(std::move(*outcome.segment));
            outcome.segment.reset();
            if (progress)
                progress(static_cast<int>(result.segments.size()), result.totalSegments);
        }
        std::lock_guard guard(lock);
        stopped = true;
    } // the helpers finish the sections they began
    result.completed = result.segments.size() == count;
    return result;
}

} // namespace velmo
