// What the memory benchmarks share: work run in a child process of its own, so each reading has its own peak.
#pragma once

#include <chrono>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmo::bench
{

// This process's peak resident memory so far, in kilobytes.
inline long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs `work` in a forked child and waits for it to end.
template <typename Work> void inChild(Work work)
{
    const pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

// What a timed child reports: the work's seconds, its peak after it, and what it said of its outcome.
struct ChildReading {
    double seconds = 0;
    long peakKilobytes = 0;
    std::string said;
};

// Runs `work` (returning its outcome as text) in a forked child, timed, and brings back its time, its
// peak and the text through a pipe.
template <typename Work> ChildReading timedInChild(Work work)
{
    ChildReading reading;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return reading;
    inChild([&] {
        close(pipeEnds[0]);
        const auto begin = std::chrono::steady_clock::now();
        const std::string said = work();
        const double figures[2] = {
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(),
            double(peakKilobytes())};
        [[maybe_unused]] auto written = write(pipeEnds[1], figures, sizeof figures);
        written = write(pipeEnds[1], said.data(), said.size());
        close(pipeEnds[1]);
    });
    close(pipeEnds[1]);
    double figures[2] = {};
    if (read(pipeEnds[0], figures, sizeof figures) == ssize_t(sizeof figures)) {
        reading.seconds = figures[0];
        reading.peakKilobytes = long(figures[1]);
        char buffer[512];
        for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            reading.said.append(buffer, size_t(n));
    }
    close(pipeEnds[0]);
    return reading;
}

} // namespace velmo::bench
