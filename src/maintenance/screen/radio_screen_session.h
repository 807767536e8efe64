// The live-view worker: one per live view, on a thread of its own. It feeds the script to ssh, reads the
// port announcement, starts nc, sends the key and then asks for one frame at a time until the view
// ends, handing frames to the stream through the deliveries it was given.
#pragma once

#include "maintenance/screen/radio_screen_failure.h"
#include "support/child_process.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace velmo
{

// What the worker knows of its stream: shared, so the stream can go away first. The worker compares
// the generation before each request and stops once the stream is gone.
struct RadioScreenSessionLink {
    std::atomic<int64_t> generation = 0;
    std::atomic<bool> streamAlive = true;
};

// How long a live view waits for the radio: for the announcement from the start of the worker (ssh's
// own connection timeout, the login and the script's start fit well inside), and for each whole frame,
// header and payload, from its request. A radio that stays silent or trickles its bytes ends the view.
struct RadioScreenDeadlines {
    std::chrono::milliseconds announcement{30'000};
    std::chrono::milliseconds frame{15'000};
};

struct RadioScreenSessionPlan {
    std::shared_ptr<ChildProcess> ssh; // launched
    QByteArray programText;
    QString address;
    QByteArray key;
    int64_t generation = 0;
    QString ncProgram;
    RadioScreenDeadlines deadlines;
};

struct RadioScreenSessionEnd {
    std::optional<RadioScreenFailure> failure;
    QString failureDetail;
    QString errorText; // the printable tail of ssh's standard error; empty when it is not valid UTF-8
};

struct RadioScreenSessionDeliveries {
    // Asynchronous: the nc process once it runs.
    std::function<void(std::shared_ptr<ChildProcess>)> videoHandOver;
    // Synchronous: returns once the stream has taken the frame.
    std::function<void(const QImage& upright, uint32_t sequence, double responseMilliseconds)> frame;
    // Asynchronous, last: both processes have exited.
    std::function<void(const RadioScreenSessionEnd&)> end;
};

// Runs one live view to its end, blocking; the processes are always ended and reaped before `end`.
void runRadioScreenSession(RadioScreenSessionPlan plan, std::shared_ptr<RadioScreenSessionLink> link,
                           RadioScreenSessionDeliveries deliveries);

// One line read a byte at a time: a line feed ends it (and is not part of it); end of file first, 64
// bytes without a line feed, bytes that are not valid UTF-8, or `deadline` passing first give no line.
// Nothing is trimmed.
std::optional<QByteArray> readRadioScreenLine(int fd, std::chrono::steady_clock::time_point deadline);

} // namespace velmo
