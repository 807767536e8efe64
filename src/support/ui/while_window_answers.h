// Work done on a thread of its own while the window goes on answering, the operator's input held meanwhile.
#pragma once

#include "support/cancellation_flag.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <type_traits>

class QWidget;

namespace velmo
{

// What a wait is for, and what it tells the operator.
struct WindowWait {
    // The widget the work is for (none: the focused one): its window's close ends the wait, and neither it
    // nor a widget around it is deleted until the wait is over.
    QWidget* field = nullptr;
    // Said where the focus is once the wait has lasted `tellAfter`, and taken back as it ends.
    QString sentence = {};
    std::chrono::milliseconds tellAfter{1'000};
};

// Runs `work` on a thread of its own; meanwhile the window's thread goes on with everything (painting,
// timers, the accessibility bus, the window system's events) but the operator's input, which is held
// (held_input.h) and given back, in order, after `then` has used the result: `then(finished)` runs on the
// window's thread once the work is over, while the wait's sentence still stands (an outcome said then takes
// its place in one change). Not finished, and false: the wait was cut short (the application quits, or the
// field's window closes); the work's flag is then set, and the work is waited for: it must look at the flag
// often (every 100 ms), so a quit is not held up.
bool runWhileWindowAnswers(const std::function<void(const CancellationFlag&)>& work,
                           const WindowWait& wait = {}, const std::function<void(bool finished)>& then = {});

// The same, for work that gives a result: none when the wait was cut short.
template <typename Work>
auto whileWindowAnswers(Work work, const WindowWait& wait = {})
    -> std::optional<std::invoke_result_t<Work&, const CancellationFlag&>>
{
    std::optional<std::invoke_result_t<Work&, const CancellationFlag&>> result;
    if (!runWhileWindowAnswers([&](const CancellationFlag& cancel) { result.emplace(work(cancel)); }, wait))
        result.reset();
    return result;
}

// Whether a wait is under way: work that would wait too (another paste) waits its turn.
bool windowWaits();

} // namespace velmo
