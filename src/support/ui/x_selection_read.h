// The text another program offers on an X selection, asked for over a connection of this reader's own, so
// the window's connection never waits for an owner that answers late or not at all.
#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

namespace velmo
{

struct XSelectionText {
    enum class Outcome {
        text,        // `text` holds what the owner gave (at most the bytes asked for)
        noText,      // nobody owns the selection, or its owner offers no text
        noAnswer,    // the owner did not answer within the wait
        unavailable, // no X display to ask
    };
    Outcome outcome = Outcome::unavailable;
    QString text;
};

// Asks the owner of `selection` ("CLIPBOARD" or "PRIMARY") on `display` (empty: $DISPLAY) for its text, as
// UTF-8 and else as Latin-1, waiting at most `wait` for each answer and keeping at most `maxBytes`. Blocks:
// run it off the window's thread. Each format is asked for once.
XSelectionText readXSelection(const QByteArray& display, const QByteArray& selection,
                              std::chrono::milliseconds wait, qsizetype maxBytes);

} // namespace velmo
