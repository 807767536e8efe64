// The text the clipboard offers, read once, without the window waiting on another program.
#pragma once

#include <QClipboard>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace velmo
{

// What a paste brought, and why nothing when it brought nothing: a field tells the true cause.
struct ClipboardOffer {
    enum class Outcome {
        text,      // `text` holds what was offered, non-empty
        noText,    // nobody offered text (no owner, another format only, an empty or broken answer)
        noAnswer,  // the owner did not give its text within the paste's limit
        cancelled, // the program is quitting (or the field's window closing): nothing is said
    };
    Outcome outcome = Outcome::noText;
    QString text;
    // The owner offered more than a paste reads (16 MB): `text` is its beginning, more than any field takes.
    bool cut = false;
};

// The clipboard (or, for the middle button, the selection), read once, for `field` (none: the focused
// widget). Another program's offer on X is asked for over a connection of its own, on a thread of its own,
// while the window goes on answering: the whole paste ends within 5 s of this call (as Qt's clipboard limit,
// but for the whole paste, not each answer), and reads at most 16 MB. Meanwhile the operator's input waits
// and comes after the pasted text, in order; past a second the focus says so (pasteWaitSentence). A quit,
// or the close of the field's window, ends it at once. The program's own offer, and other platforms, through
// Qt.
ClipboardOffer readClipboard(QClipboard::Mode mode, QWidget* field = nullptr);
// A paste into `field` by keys, a button or a menu: read as readClipboard reads, then, while the field is
// still there, `put(offer)` runs as a change of the paste's own keys, typed before any key that waited for
// it.
void pasteInto(QWidget* field, QClipboard::Mode mode, const std::function<void(const ClipboardOffer&)>& put);

// The text the clipboard offers; none when it offers none, or not in time.
std::optional<QString> readClipboardText(QClipboard::Mode mode);

// Said on the focused widget while a paste holds the operator's input for more than a second.
QString pasteWaitSentence();

} // namespace velmo
