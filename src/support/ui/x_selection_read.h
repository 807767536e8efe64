// The text another program offers on an X selection, asked for over a connection of this reader's own, so
// the window's connection never waits for an owner that answers late or not at all.
#pragma once

#include "support/cancellation_flag.h"

#include <QByteArray>
#include <QString>

#include <chrono>

namespace velmo
{

struct XSelectionText {
    enum class Outcome {
        text,     // `text` holds what the owner gave
        noText,   // nobody owns the selection, or its owner offers no text of the types and format asked for
        noAnswer, // the owner did not answer before the read's deadline
        unfinished,  // the owner began its answer (in increments) but did not end it before the deadline
        cancelled,   // the read was told to stop
        unavailable, // no X display to ask
    };
    Outcome outcome = Outcome::unavailable;
    QString text;
    bool cut = false; // the owner offered more than the bytes asked for: `text` is what came before them
};

// What bounds one read as a whole: every request, every answer and every increment of a large one.
struct XSelectionLimits {
    std::chrono::steady_clock::time_point deadline;
    qsizetype maxBytes = 0;
    const CancellationFlag* cancel = nullptr; // looked at every 100 ms at most
    // The clock the deadline is kept by (a test's own may stand in for the steady clock).
    std::chrono::steady_clock::time_point (*now)() = &std::chrono::steady_clock::now;
};

// Asks the owner of `selection` ("CLIPBOARD" or "PRIMARY") on `display` (empty: $DISPLAY) for its text, as
// UTF-8 and else as Latin-1: only the text types asked for (UTF8_STRING, text/plain;charset=utf-8, STRING) in
// 8-bit format, whole or in increments (INCR). The offered formats are read whole within the same limits.
// At `maxBytes` the transfer is given up and what came is kept. Blocks: run it off the window's thread.
XSelectionText readXSelection(const QByteArray& display, const QByteArray& selection,
                              const XSelectionLimits& limits);

} // namespace velmo
