// The text the clipboard offers, read once, without the window waiting on another program.
#pragma once

#include <QClipboard>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace velmo
{

// What a paste brought, and why nothing when it brought nothing: a field tells the true cause.
struct ClipboardOffer {
    enum class Outcome {
        text,       // `text` holds what was offered, non-empty
        noText,     // nobody offered text (no owner, another format only, an empty or broken answer)
        noAnswer,   // the owner did not answer within the paste's limit
        unfinished, // the owner began to send its text but had not sent it all within the paste's limit
        cancelled,  // the program is quitting (or the field's window closing): nothing is said
    };
    Outcome outcome = Outcome::noText;
    QString text;
    // The owner offered more than a paste reads (pasteLargestRead): `text` is its beginning, more than any
    // field takes.
    bool cut = false;
};

// A paste's limits: from the request to the text, whatever the owner sends (as long as Qt waits for one
// answer), and what it reads of a larger offer (far past every field's limit, 500 KB at most).
inline constexpr std::chrono::milliseconds pasteLimit{5'000};
inline constexpr qsizetype pasteLargestRead = 16 * 1024 * 1024;

// The clipboard (or, for the middle button, the selection), read once, for `field` (none: the focused
// widget). Another program's offer on X is asked for over a connection of its own, on a thread of its own,
// while the window goes on answering: the whole paste ends within pasteLimit of this call, and reads at most
// pasteLargestRead. Meanwhile the operator's input waits and comes after the pasted text, in order; past a
// second the focus says so (pasteWaitSentence). A quit, or the close of the field's window, ends it at once.
// The program's own offer, and other platforms, through Qt.
ClipboardOffer readClipboard(QClipboard::Mode mode, QWidget* field = nullptr);
// A paste into `field` by keys, a button, a menu or the accessibility bus: read as readClipboard reads,
// then, while the field is still there, `put(offer)` runs as a change of the input that asked for it (typed
// at `askedAt` on InputTime's clock; by default the input being handled now), before any key that waited
// for it, and while the wait's sentence still stands. A paste asked for by input typed while another read of
// the same clipboard waited (a second Ctrl+V) joins it: it takes what that read brought, within its limit,
// and says nothing more where that paste already said that nothing came.
void pasteInto(QWidget* field, QClipboard::Mode mode, const std::function<void(const ClipboardOffer&)>& put,
               std::optional<qint64> askedAt = std::nullopt);

// The text the clipboard offers; none when it offers none, or not in time.
std::optional<QString> readClipboardText(QClipboard::Mode mode);

// Said on the focused widget while a paste holds the operator's input for more than a second.
QString pasteWaitSentence();

// The clock a paste's limit is kept by: the steady clock, or a test's own in its place.
using PasteClock = std::chrono::steady_clock::time_point (*)();
void keepPastesBy(PasteClock clock);

} // namespace velmo
