// The text the clipboard offers, read once, without the window waiting on another program.
#pragma once

#include <QClipboard>
#include <QEventLoop>
#include <QString>
#include <QThread>

#include <memory>
#include <optional>

namespace velmo
{

// What a paste brought, and why nothing when it brought nothing: a field tells the true cause.
struct ClipboardOffer {
    enum class Outcome {
        text,      // `text` holds what was offered, non-empty
        noText,    // nobody offered text (no owner, another format only, an empty or broken answer)
        noAnswer,  // the owner did not answer within the paste's limit
        cancelled, // the program is quitting: nothing is said
    };
    Outcome outcome = Outcome::noText;
    QString text;
};

// The clipboard (or, for the middle button, the selection), read once.
ClipboardOffer readClipboard(QClipboard::Mode mode);

// The text the clipboard (or, for the middle button, the selection) offers; none when it offers none or its
// owner did not answer within Qt's clipboard limit (5 s). Another program's offer on X is asked for over a
// connection of its own, on a thread of its own, while the window goes on answering; the operator's input
// meanwhile waits, in order, until the text is in. The program's own offer, and other platforms, through Qt.
std::optional<QString> readClipboardText(QClipboard::Mode mode);

// `work()` run on a thread of its own, its result given back; meanwhile the window's thread goes on with
// everything (painting, timers, the accessibility bus) but the operator's input, which waits, in order, until
// it is done.
template <typename Work> auto whileWindowAnswers(Work work) -> decltype(work())
{
    std::optional<decltype(work())> result;
    QEventLoop loop;
    const std::unique_ptr<QThread> thread(QThread::create([&] { result.emplace(work()); }));
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait(); // at once, but when the application quit meanwhile
    return std::move(*result);
}

} // namespace velmo
