#include "support/ui/while_window_answers.h"

#include "support/ui/held_input.h"
#include "support/ui/outcome_on_arrival.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>

namespace velmo
{

namespace
{

int waits = 0;

} // namespace

bool windowWaits()
{
    return waits > 0;
}

bool runWhileWindowAnswers(const std::function<void(const CancellationFlag&)>& work, const WindowWait& wait,
                           const std::function<void(bool finished)>& then)
{
    const QScopedValueRollback counted(waits, waits + 1);
    CancellationFlag cancel;
    std::atomic<bool> done{false};
    bool cutShort = false;
    QEventLoop loop;
    // Destroyed once the work is over: what it held is given back, to be delivered after `then`.
    std::optional<HeldInput> held;
    held.emplace(wait.field != nullptr ? wait.field : QApplication::focusWidget(), [&] {
        cutShort = true;
        cancel.cancel();
        loop.quit();
    });

    QPointer<QWidget> told;
    QTimer tell;
    tell.setSingleShot(true);
    if (!wait.sentence.isEmpty()) {
        QObject::connect(&tell, &QTimer::timeout, [&] {
            told = QApplication::focusWidget();
            if (told)
                sayOutcomeInPlace(told, Sentence(wait.sentence, SentenceKind::progress));
        });
        tell.start(wait.tellAfter);
    }

    const std::unique_ptr<QThread> thread(QThread::create([&] {
        work(cancel);
        done = true;
    }));
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    // The window system's events too: the held input waits in order, while a quit (its keys, a menu, a
    // window's close) is served now and ends the wait. Left early too when the application exits (every loop
    // of the thread is told to) or already has.
    loop.exec();
    if (!done) {
        cutShort = true;
        cancel.cancel();
    }
    thread->wait();
    tell.stop();
    held.reset();
    if (then)
        then(!cutShort);
    if (told)
        withdrawOutcome(told, wait.sentence);
    return !cutShort;
}

} // namespace velmo
